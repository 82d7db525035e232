/*
 * Passes each line on as a view into the text, blank lines included.
 */
#include "core/ConfigLines.h"

namespace shell {

bool ForEachConfigLine(std::string_view text, const std::function<void(std::string_view line)>& line) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view current = text.substr(start, end - start);
    if (!current.empty() && current.back() == '\r') current.remove_suffix(1);
    // Measured without the CR, so 255 characters plus CR LF still pass.
    if (current.size() > kMaxConfigLine) return false;
    line(current);
    // A final LF adds no empty line.
    start = end + 1;
  }
  return true;
}

}  // namespace shell
