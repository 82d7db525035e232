/*
 * Turns a text script into answers for dialogs and message boxes. Each request takes the lock and
 * rereads the file; lines not yet counted are split into words, parsed and appended to one of two
 * lists. Entries stay in their lists: a flag marks a used dialog answer, and one index parts the
 * message-box answers handed out from those still waiting.
 */
#include "app/ShellAutomation.h"

#include <cstdlib>
#include <sstream>

#include "plat/fileio.h"
#include "plat/msgbox.h"

namespace shell {
namespace {

constexpr size_t kLargestScript = 1u << 20;

// The whole word must be a decimal number: "12x" fails at the x. A value too large for long is
// clamped by strtol and then fails the range check.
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

namespace {

// The line's words: runs of non-blanks, where a double-quoted part keeps its
// blanks (1006="Card Shark" is the word 1006=Card Shark). False for an
// unclosed quote.
bool SplitWords(const std::string& line, std::vector<std::string>& words) {
  words.clear();
  std::string word;
  bool inWord = false, quoted = false;
  for (const char c : line) {
    if (c == '"') {
      quoted = !quoted;
      // An opening quote starts a word by itself, so "" yields an empty word instead of nothing.
      inWord = true;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  return !quoted;
}

// Reads words one by one, as a stream of them.
class WordStream {
 public:
  explicit WordStream(std::vector<std::string> words) : words_(std::move(words)) {}
  WordStream& operator>>(std::string& word) {
    if (next_ < words_.size()) {
      word = words_[next_++];
    } else {
      failed_ = true;
    }
    return *this;
  }
  explicit operator bool() const { return !failed_; }

 private:
  std::vector<std::string> words_;
  size_t next_ = 0;
  bool failed_ = false;
};

}  // namespace

// For dialog 155 1006="Card Shark" check 7 press 1, the template is 155, the text pair is (1006,
// Card Shark), check box 7 is added and press becomes 1. The answer is handed out only at press,
// which also ends parsing, so later words are ignored.
bool ShellAutomation::ParseLine(const std::string& line, std::optional<DialogAnswer>& dialog,
                                std::optional<int>& msgbox) {
  dialog.reset();
  msgbox.reset();
  std::vector<std::string> split;
  if (!SplitWords(line, split)) return false;
  WordStream words(std::move(split));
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
    // The split is at the first equals sign, so the text may be empty or contain further ones.
    answer.texts.emplace_back(id, word.substr(equals + 1));
  }
  return false;  // no button pressed
}

// Callers other than the constructor must hold lock_. The file is read from its start each time
// and linesRead_ skips what was consumed, so a script may grow but its earlier lines must stay in
// place.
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
    // Counted before parsing, so a malformed line is passed over once and not tried again.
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

// Shares its index with QueueMessageBoxAnswers, so an answer goes out by one route only.
std::optional<int> ShellAutomation::TakeMessageBoxAnswer() {
  std::lock_guard guard(lock_);
  Reread();
  if (msgboxesQueued_ >= msgboxes_.size()) return std::nullopt;
  return msgboxes_[msgboxesQueued_++];
}

void ShellAutomation::QueueMessageBoxAnswers() {
  std::lock_guard guard(lock_);
  Reread();
  for (; msgboxesQueued_ < msgboxes_.size(); ++msgboxesQueued_) plat::queueMessageBoxAnswer(msgboxes_[msgboxesQueued_]);
}

// Answers for other templates are stepped over and stay available for their own dialogs.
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
