/*
 * Reduces a printf text to the arguments it consumes, so two texts can be compared as plain
 * strings. Flags and literal widths are dropped because they take no argument: "%-5.*f" becomes
 * "*f ", the same as "%.*f".
 */
#include "core/FormatFields.h"

#include <cstring>

namespace shell {

std::optional<std::string> FormatFieldsOf(std::string_view text) {
  std::string fields;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    ++i;
    if (i < text.size() && text[i] == '%') continue;
    std::string field;
    while (i < text.size() && std::strchr("-+ #0", text[i])) ++i;  // flags
    for (int part = 0; part < 2; ++part) {                          // width, then precision
      if (part == 1) {
        if (i >= text.size() || text[i] != '.') break;
        ++i;
      }
      if (i < text.size() && text[i] == '*') {
        field += '*';
        ++i;
      } else {
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
      }
    }
    while (i < text.size() && std::strchr("hlLqjzt", text[i])) field += text[i++];
    // Positional fields are refused as well: in "%2$s" the 2 is read as a width, and "$" is no
    // conversion.
    if (i >= text.size() || !std::strchr("diouxXeEfFgGaAcspS", text[i])) return std::nullopt;
    field += text[i];
    fields += field;
    fields += ' ';
  }
  return fields;
}

bool SameFormatFields(std::string_view original, std::string_view translation) {
  const std::optional<std::string> expected = FormatFieldsOf(original);
  const std::optional<std::string> given = FormatFieldsOf(translation);
  return expected && given && *expected == *given;
}

}  // namespace shell
