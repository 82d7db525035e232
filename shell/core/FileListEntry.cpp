#include "core/FileListEntry.h"

#include <cstdlib>
#include <vector>

#include "core/CommandLine.h"
#include "core/SafeRelativePath.h"
#include "core/ShellFolder.h"
#include "core/ShellIni.h"
#include "plat/fileio.h"

namespace shell {
namespace {

// The splitter knows blanks and tabs; the other white-space characters of a
// line (CR of a CRLF file, form feed, vertical tab) separate tokens as well.
std::string WithPlainBlanks(std::string_view line) {
  std::string text(line);
  for (char& c : text)
    if (c == '\r' || c == '\n' || c == '\v' || c == '\f') c = ' ';
  return text;
}

// Leading decimal digits, as atoi reads them (no digits: 0).
int32_t LeadingNumber(const std::string& token) { return static_cast<int32_t>(std::strtol(token.c_str(), nullptr, 10)); }

}  // namespace

FileListEntry::FileListEntry(std::string_view line) {
  const std::string text = WithPlainBlanks(line);
  std::vector<CommandLineArgument> arguments;
  if (!SplitCommandLine(text, arguments)) return;  // odd number of quotes
  std::vector<std::string> tokens;
  for (const CommandLineArgument& argument : arguments) tokens.emplace_back(argument.In(text));
  if (tokens.size() < 3) return;

  size_t next = 1;
  bool background = false, firstStage = false;
  char typeDigit = 0;
  // Options only among the tokens that still leave two after them.
  while (next + 2 < tokens.size() && !tokens[next].empty() && tokens[next][0] == '-') {
    const std::string& option = tokens[next];
    if (option.size() >= 2) {
      const char kind = option[1];
      if (kind == 'B') background = true;
      else if (kind == 'R') firstStage = true;
      else if (kind >= '0' && kind <= '9') typeDigit = kind;
    }
    ++next;
  }
  // The options may leave fewer than three tokens for size, date and time:
  // outside the format, so the entry stays empty.
  if (next + 3 > tokens.size()) return;
  if (!IsSafeRelativePath(tokens[0])) {
    refused_ = true;
    return;
  }
  name_ = tokens[0];
  size_ = LeadingNumber(tokens[next]);
  timestamp_ = tokens[next + 1] + " " + tokens[next + 2];
  typeDigit_ = typeDigit;
  firstStage_ = firstStage;
  background_ = background;
}

FileListEntry::FileListEntry(std::string name, int32_t size, std::string timestamp)
    : name_(std::move(name)), size_(size), timestamp_(std::move(timestamp)) {}

std::string FileListEntry::LocalPath() const { return GetShellFolder() + name_; }

bool FileListEntry::IsUpToDate() const {
  if (name_.empty()) return false;
  plat::FileInfo info;
  if (plat::fileInfo(LocalPath(), info) != 0 || info.isDirectory) return false;
  if (static_cast<uint32_t>(info.size) != static_cast<uint32_t>(size_)) return false;
  return GetFileTimestamp(name_) == timestamp_;
}

}  // namespace shell
