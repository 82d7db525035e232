#pragma once
// Basic types of the HTML display.
//
// Naming in shell/html: classes and their operations carry the system's own
// names in PascalCase (HTMLDisplay::ParseHTML, TextStyle::FitChars); helpers
// invented here follow the same scheme. Texts are 8-bit Windows-1252.
// Colours are COLORREF values: PALETTERGB colours carry 0x02 in the top byte,
// and kNoColor (-1) means "none" (transparent background, no hover colour).

#include <cstdint>

#include "plat/types.h"

namespace html {

using plat::POINT;
using plat::RECT;
using COLORREF = uint32_t;

constexpr COLORREF kNoColor = 0xFFFFFFFFu;

// PALETTERGB(r, g, b): 0x02BBGGRR, drawn through the display's palette.
constexpr COLORREF PaletteRGB(unsigned r, unsigned g, unsigned b) {
  return 0x02000000u | ((b & 0xFFu) << 16) | ((g & 0xFFu) << 8) | (r & 0xFFu);
}

// Image alignment codes of IMG align (Texttop 0 ... Right 8).
enum ImageAlign : int {
  kAlignTexttop = 0,
  kAlignAbsmiddle = 1,
  kAlignBaseline = 2,
  kAlignAbsbottom = 3,
  kAlignBottom = 4,
  kAlignMiddle = 5,
  kAlignTop = 6,
  kAlignLeft = 7,
  kAlignRight = 8,
};

// Paragraph alignment codes.
enum TextAlign : int { kTextLeft = 0, kTextCenter = 1, kTextRight = 2 };

}  // namespace html
