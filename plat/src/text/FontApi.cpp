// Font creation and run-time font files.
#include <cstring>

#include "text/FontObject.h"
#include "text/FontRegistry.h"

namespace plat {

HFONT createFont(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                 DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                 DWORD pitchAndFamily, const char* face) {
  LOGFONT lf;
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  // Tested, not cast: a nonzero value such as 0x100 would become 0 as a byte.
  lf.lfItalic = italic ? 1 : 0;
  lf.lfUnderline = underline ? 1 : 0;
  lf.lfStrikeOut = strikeOut ? 1 : 0;
  lf.lfCharSet = static_cast<BYTE>(charSet);
  lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
  lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
  lf.lfQuality = static_cast<BYTE>(quality);
  lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
  // Copies at most one byte less than the field holds, so a long name is cut; FontObject's
  // constructor sets the last byte to 0.
  if (face) std::strncpy(lf.lfFaceName, face, sizeof lf.lfFaceName - 1);
  return createFontIndirect(&lf);
}

HFONT createFontIndirect(const LOGFONT* font) {
  if (!font) return nullptr;
  // The object copies the request and looks for a file on first use, so an unknown face name does
  // not fail here.
  return static_cast<HFONT>(gfx::addObject(std::make_shared<text::FontObject>(*font)));
}

// Returns the number of faces added, 0 for a null path or an unreadable file.
int addFontResource(const char* path) { return path ? text::registerFontFile(path) : 0; }

// The path must be spelled as it was when added.
BOOL removeFontResource(const char* path) { return path && text::unregisterFontFile(path) ? 1 : 0; }

std::string fontFamilyOfFile(const std::string& path) { return text::familyOfFile(path); }

}  // namespace plat
