#pragma once
// Splitting a command line (or a line of files.lst, or a list of profile
// fields) into arguments.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

struct CommandLineArgument {
  size_t start = 0;
  size_t length = 0;
  std::string_view In(std::string_view text) const { return text.substr(start, length); }
};

// Appends the arguments of text to arguments: runs of non-blank characters
// outside double quotes, and the text inside a pair of double quotes (from
// its first non-blank character to the closing quote, blanks included).
// A pair of quotes with nothing inside is an empty argument, and text right
// after a closing quote starts a new argument. An unclosed quote runs to the
// end of the text. True when the text holds an even number of double quotes.
bool SplitCommandLine(std::string_view text, std::vector<CommandLineArgument>& arguments);

// The arguments as texts.
std::vector<std::string> SplitCommandLineWords(std::string_view text);

}  // namespace shell
