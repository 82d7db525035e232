/*
 * Records each argument as a start and length within the text, so nothing is copied until
 * SplitCommandLineWords makes strings of them.
 */
#include "core/CommandLine.h"

#include <algorithm>

namespace shell {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

bool SplitCommandLine(std::string_view text, std::vector<CommandLineArgument>& arguments) {
  size_t i = 0;
  while (i < text.size()) {
    if (IsBlank(text[i])) {
      ++i;
      continue;
    }
    if (text[i] == '"') {
      // Blanks after the opening quote are skipped, those before the closing one kept. With only
      // blanks inside, start stops at the closing quote and the length is 0.
      size_t start = i + 1;
      while (start < text.size() && IsBlank(text[start])) ++start;
      const size_t close = text.find('"', start);
      const size_t end = close == std::string_view::npos ? text.size() : close;
      arguments.push_back({start, end - start});
      i = close == std::string_view::npos ? text.size() : close + 1;
      continue;
    }
    const size_t start = i;
    while (i < text.size() && !IsBlank(text[i]) && text[i] != '"') ++i;
    // Never empty, since the first character is neither blank nor quote. For ab"c d"e the pairs
    // are 0/2, 3/3 and 7/1.
    arguments.push_back({start, i - start});
  }
  return std::count(text.begin(), text.end(), '"') % 2 == 0;
}

std::vector<std::string> SplitCommandLineWords(std::string_view text) {
  std::vector<CommandLineArgument> arguments;
  SplitCommandLine(text, arguments);
  std::vector<std::string> words;
  for (const CommandLineArgument& argument : arguments) words.emplace_back(argument.In(text));
  return words;
}

}  // namespace shell
