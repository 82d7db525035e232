#include "app/ShellAutomation.h"

#include <cstdlib>
#include <sstream>

#include "plat/fileio.h"
#include "plat/msgbox.h"

namespace shell {
namespace {

constexpr size_t kLargestScript = 1u << 20;

bool ReadNumber(const std::string& word, int& out) {
  if (word.empty()) return false;
  char* end = nullptr;
  const long value = std::strtol(word.c_str(), &end, 10);
  if (*end != '\0' || value < -65535 || value > 65535) return false;
  out = static_cast<int>(value);
  return true;
}

}  // namespace

ShellAutomation::ShellAutomation(std::string scriptPath) : path_(std::move(scriptPath)) { Reread(); }

std::string ShellAutomation::ScriptFromEnvironment() {
  const char* path = std::getenv("ZEV_SHELL_AUTOMATION");
  return path ? path : "";
}

bool ShellAutomation::ParseLine(const std::string& line, std::optional<DialogAnswer>& dialog,
                                std::optional<int>& msgbox) {
  dialog.reset();
  msgbox.reset();
  std::istringstream words(line);
  std::string kind;
  if (!(words >> kind)) return false;
  if (kind == "msgbox") {
    std::string word;
    int result = 0;
    if (!(words >> word) || !ReadNumber(word, result)) return false;
    msgbox = result;
    return true;
  }
  if (kind != "dialog") return false;
  DialogAnswer answer;
  std::string word;
  if (!(words >> word) || !ReadNumber(word, answer.templateId)) return false;
  while (words >> word) {
    if (word == "press") {
      if (!(words >> word) || !ReadNumber(word, answer.press)) return false;
      dialog = answer;
      return true;
    }
    if (word == "check") {
      int id = 0;
      if (!(words >> word) || !ReadNumber(word, id)) return false;
      answer.checks.push_back(id);
      continue;
    }
    const size_t equals = word.find('=');
    int id = 0;
    if (equals == std::string::npos || !ReadNumber(word.substr(0, equals), id)) return false;
    answer.texts.emplace_back(id, word.substr(equals + 1));
  }
  return false;  // no button pressed
}

void ShellAutomation::Reread() {
  if (path_.empty()) return;
  std::string text;
  if (plat::readWholeFile(path_, text, kLargestScript) != 0) return;
  std::istringstream lines(text);
  std::string line;
  for (size_t n = 0; std::getline(lines, line); ++n) {
    if (n < linesRead_) continue;
    // A last line still being written is read once it is whole.
    if (lines.eof() && !text.empty() && text.back() != '\n') break;
    linesRead_ = n + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::optional<DialogAnswer> dialog;
    std::optional<int> msgbox;
    if (!ParseLine(line, dialog, msgbox)) continue;
    if (dialog) dialogs_.push_back(*dialog), dialogUsed_.push_back(false);
    if (msgbox) msgboxes_.push_back(*msgbox);
  }
}

void ShellAutomation::QueueMessageBoxAnswers() {
  std::lock_guard guard(lock_);
  Reread();
  for (; msgboxesQueued_ < msgboxes_.size(); ++msgboxesQueued_) plat::queueMessageBoxAnswer(msgboxes_[msgboxesQueued_]);
}

std::optional<DialogAnswer> ShellAutomation::TakeDialogAnswer(int templateId) {
  std::lock_guard guard(lock_);
  Reread();
  for (size_t i = 0; i < dialogs_.size(); ++i) {
    if (dialogUsed_[i] || dialogs_[i].templateId != templateId) continue;
    dialogUsed_[i] = true;
    return dialogs_[i];
  }
  return std::nullopt;
}

}  // namespace shell
