#pragma once
// The text seam of the HTML display: fonts are created, measured and deleted
// through this interface, so layout and styles never touch the platform. The
// shell implements it over plat's fonts; tests use FixedFontMetrics.

#include <cstdint>
#include <string>
#include <string_view>

namespace html {

// An opaque font of a FontMetrics implementation; 0 is "no font".
using FontHandle = uintptr_t;

struct FontRequest {
  std::string face;  // typeface name as asked; the implementation may substitute
  int height = 0;    // negative: character height in pixels; positive: cell height
  int weight = 400;  // 400 normal, 700 bold
  bool italic = false;
  bool underline = false;
  bool strikeout = false;
};

struct FontLineMetrics {
  int height = 0;  // tmHeight
  int ascent = 0;  // tmAscent
};

class FontMetrics {
 public:
  virtual ~FontMetrics() = default;
  // Creates a font; never fails (an unknown face is substituted).
  virtual FontHandle CreateFont(const FontRequest& request) = 0;
  // Deletes a font made by CreateFont.
  virtual void DeleteFont(FontHandle font) = 0;
  virtual FontLineMetrics GetMetrics(FontHandle font) = 0;
  // The typeface the font really got, at most 64 characters.
  virtual std::string GetFaceName(FontHandle font) = 0;
  // Width of the text in pixels (sum of the advances); 0 for an empty text.
  virtual int TextWidth(FontHandle font, std::string_view text) = 0;
  // Number of leading characters whose width fits in `maxExtent` pixels.
  virtual int FitChars(FontHandle font, std::string_view text, int maxExtent) = 0;
};

}  // namespace html
