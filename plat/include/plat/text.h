#pragma once
// Text: metrics, extents and drawing with the font selected into a context.
//
// Texts are Windows-1252 bytes (0x80-0x9F included: 0x80 is the euro sign; the
// five unassigned bytes map to U+0081 and so on). A character the font lacks is
// drawn and measured as the font's default glyph (glyph 0).
//
// Metrics, for em size ppem and the font's units per em upem, each rounded to
// the nearest integer (halves up):
//   tmAscent = usWinAscent * ppem / upem      tmDescent = usWinDescent * ppem / upem
//   tmHeight = tmAscent + tmDescent           tmInternalLeading = tmHeight - ppem
//   tmExternalLeading = max(0, (hhea.lineGap - ((usWinAscent + usWinDescent)
//                        - (hhea.ascender - hhea.descender))) * ppem / upem)
//   tmAveCharWidth = xAvgCharWidth * ppem / upem
//   tmMaxCharWidth = (head.xMax - head.xMin) * ppem / upem
// and ppem = -height for a negative height, else height * upem /
// (usWinAscent + usWinDescent) rounded. Advances are the hinted integer
// advances of each glyph, without kerning; an extent is their sum.
//
// Drawing: glyphs are monochrome, except on 32-bit surfaces (not an 8-bit screen) for fonts
// made with ANTIALIASED_QUALITY. The reference point is the left, right or
// centre of the text at its top, baseline or bottom (text alignment); OPAQUE
// background mode first fills the text's cell (extent x tmHeight) with the
// background colour; TA_UPDATECP draws at and moves the current position.

#include <string>
#include <string_view>

#include "plat/font.h"

namespace plat {

struct TEXTMETRIC {
  LONG tmHeight = 0;
  LONG tmAscent = 0;
  LONG tmDescent = 0;
  LONG tmInternalLeading = 0;
  LONG tmExternalLeading = 0;
  LONG tmAveCharWidth = 0;
  LONG tmMaxCharWidth = 0;
  LONG tmWeight = 0;
  LONG tmOverhang = 0;
  BYTE tmFirstChar = 0x20;
  BYTE tmLastChar = 0xFF;
  BYTE tmDefaultChar = 0x1F;
  BYTE tmBreakChar = 0x20;
  BYTE tmItalic = 0;
  BYTE tmUnderlined = 0;
  BYTE tmStruckOut = 0;
  BYTE tmPitchAndFamily = 0;
  BYTE tmCharSet = 0;
};

// The Unicode code point of a Windows-1252 byte.
char32_t windows1252ToUnicode(unsigned char byte);
// The Windows-1252 byte of a character, or -1 when the code page has none
// (the five unassigned bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D map back to themselves).
int unicodeToWindows1252(char32_t character);
// Windows-1252 bytes of UTF-8 text; characters without a byte are dropped.
// False (and out as far as it got) for text that is not valid UTF-8.
bool utf8ToWindows1252(std::string_view utf8, std::string* out);

BOOL getTextMetrics(HDC dc, TEXTMETRIC* metrics);
// Width (sum of advances) and height (tmHeight) of count bytes of text.
BOOL getTextExtentPoint32(HDC dc, const char* text, int count, SIZE* size);
// Also the number of characters that fit in maxExtent (when fit is given) and the
// running extents after each character (when dx is given, count entries).
BOOL getTextExtentExPoint(HDC dc, const char* text, int count, int maxExtent, int* fit, int* dx, SIZE* size);
// Advances of the characters first..last (Windows-1252 bytes).
BOOL getCharWidth32(HDC dc, UINT first, UINT last, int* widths);
// The face name of the selected font (the requested name when it matched an
// alias); copies at most count-1 bytes and a terminator, returns the length copied.
int getTextFace(HDC dc, int count, char* name);
// Draws count bytes of text at (x, y) by the context's alignment and background mode.
BOOL textOut(HDC dc, int x, int y, const char* text, int count);

}  // namespace plat
