#include "core/UserLocale.h"

#include <cstdlib>

namespace shell {

UserLocale SplitLocaleName(std::string_view name) {
  // The names become part of a file name beside the program.
  if (name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos ||
      name.find("..") != std::string_view::npos) {
    return {};
  }
  const size_t at = name.find('@');
  if (at != std::string_view::npos) name = name.substr(0, at);
  const size_t dot = name.rfind('.');
  if (dot != std::string_view::npos) name = name.substr(0, dot);
  const size_t underscore = name.find('_');
  if (underscore == std::string_view::npos) return {std::string(name), {}};
  return {std::string(name.substr(0, underscore)), std::string(name.substr(underscore + 1))};
}

// Read from the environment rather than by setting the process's locale,
// which would change number formatting for every other thread meanwhile.
std::string UserLocaleName() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return value;
  }
  return "C";
}

}  // namespace shell
