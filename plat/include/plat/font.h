#pragma once
// Fonts: creation by face, size and style, and font files registered at run
// time.
//
// Faces are found in this order, with no machine-wide font configuration, so
// metrics never change with the machine: (1) files registered with
// addFontResource, by their family name (name id 1 of the Windows-platform
// names, read directly from the file); (2) the fixed table "Times New Roman"
// -> Liberation Serif, "Arial" -> Liberation Sans, "Courier New" -> Liberation
// Mono (reported back under the requested name); (3) a Liberation or DejaVu
// family by its own name; (4) anything else goes to the closest of the three
// (names with Courier/Mono/Console go to Mono, Times/Serif/Roman to Serif, the
// rest to Sans; a trailing "Bold" or "Italic" in the name asks for that style)
// and is reported under the family it got. DejaVu Serif, Sans and Sans Mono
// stand in when a Liberation file is missing. Styles come from the family's
// bold and italic files; a missing one is synthesised (emboldened, slanted).
//
// Sizes: a negative height is the em size in pixels; a positive one is the
// cell height (ascent + descent); 0 means a cell of 16 pixels.

#include <string>

#include "plat/gdi.h"

namespace plat {

constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE OUT_DEFAULT_PRECIS = 0;
constexpr BYTE OUT_TT_PRECIS = 4;
constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
constexpr BYTE CLIP_TT_ALWAYS = 2 << 4;
constexpr BYTE DEFAULT_QUALITY = 0;
constexpr BYTE PROOF_QUALITY = 2;
constexpr BYTE NONANTIALIASED_QUALITY = 3;
constexpr BYTE ANTIALIASED_QUALITY = 4;  // smooth glyphs on 32-bit surfaces; others stay monochrome
constexpr BYTE CLEARTYPE_QUALITY = 5;    // treated as ANTIALIASED_QUALITY
constexpr BYTE DEFAULT_PITCH = 0;

struct LOGFONT {
  LONG lfHeight = 0;
  LONG lfWidth = 0;
  LONG lfEscapement = 0;
  LONG lfOrientation = 0;
  LONG lfWeight = FW_NORMAL;
  BYTE lfItalic = 0;
  BYTE lfUnderline = 0;
  BYTE lfStrikeOut = 0;
  BYTE lfCharSet = DEFAULT_CHARSET;
  BYTE lfOutPrecision = 0;
  BYTE lfClipPrecision = 0;
  BYTE lfQuality = 0;
  BYTE lfPitchAndFamily = 0;
  char lfFaceName[32] = {};
};

// Makes a font (width, escapement and orientation are accepted and ignored);
// never fails for an unknown face (see the search order above).
[[nodiscard]] HFONT createFont(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                 DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                 DWORD pitchAndFamily, const char* face);
[[nodiscard]] HFONT createFontIndirect(const LOGFONT* font);
// Makes the faces of a TrueType/OpenType file (UTF-8 path) findable by family
// name for the whole process; returns the number of faces added (0: failure).
[[nodiscard]] int addFontResource(const char* path);
// Forgets a file registered with addFontResource; fonts made from it keep working.
BOOL removeFontResource(const char* path);
// The family name (name id 1, Windows platform) of a font file's first face; empty on failure.
std::string fontFamilyOfFile(const std::string& path);

}  // namespace plat
