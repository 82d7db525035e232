/*
 * Runs one text through the shell's splitters for command lines, URLs, paths and locale names.
 * Argument ranges and URL ports are checked; the other calls only have to return.
 */
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/CommandLine.h"
#include "core/FormatFields.h"
#include "core/HttpUrl.h"
#include "core/ShellPaths.h"
#include "core/UserLocale.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<shell::CommandLineArgument> arguments;
  shell::SplitCommandLine(text, arguments);
  for (const auto& argument : arguments) {
    // Subtracting after the start check cannot wrap, as start + length could. With 10 bytes of
    // text, start 8 and length 3 trap because 3 > 2.
    if (argument.start > text.size() || argument.length > text.size() - argument.start) __builtin_trap();
  }
  std::string host, path;
  int port = 0;
  if (shell::SplitHttpURL(text, host, path, port) && (port < 0 || port > 65535)) __builtin_trap();
  shell::SameFormatFields(text, text.substr(size / 2));
  shell::ExtensionOf(text);
  shell::DirectoryOf(text);
  shell::SplitLocaleName(text);
  return 0;
}
