#pragma once
// Colour attribute values: "#RRGGBB", six bare hexadecimal digits, or one of
// the 140 named colours (without case). Unrecognised values give 0.

#include <string>
#include <string_view>

#include "html/HtmlTypes.h"

namespace html {

class ColorTable {
 public:
  // The PALETTERGB colour of a colour attribute value; 0 when unrecognised.
  static COLORREF Parse(std::string_view value);
  // The 0xRRGGBB value of a lower-case colour name, or -1 when not in the table.
  static int64_t Find(std::string_view lowerName);
  // Number of names in the table.
  static size_t Size();
};

}  // namespace html
