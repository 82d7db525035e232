/*
 * Checks a path by cutting it at each separator and refusing it at the first component that breaks
 * a rule.
 */
#include "core/SafeRelativePath.h"

namespace shell {

bool IsSafeRelativePath(std::string_view path) {
  if (path.empty()) return false;
  size_t start = 0;
  for (;;) {
    size_t end = start;
    while (end < path.size() && path[end] != '\\' && path[end] != '/') ++end;
    const std::string_view component = path.substr(start, end - start);
    if (component.empty() || component == "." || component == "..") return false;
    for (const char c : component)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == ':') return false;
    if (end == path.size()) return true;
    // After a trailing separator start equals the size, so the next component is empty and
    // refused.
    start = end + 1;
  }
}

}  // namespace shell
