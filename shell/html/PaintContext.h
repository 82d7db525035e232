#pragma once
// The drawing seam of screen elements: the few device-context calls that
// Draw needs. The display implements it over plat's device contexts; tests
// record the calls.

#include <string_view>

#include "html/FontMetrics.h"
#include "html/HtmlTypes.h"

namespace html {

class BaseImage;

class PaintContext {
 public:
  enum BackgroundMode { kTransparent = 1, kOpaque = 2 };

  virtual ~PaintContext() = default;
  virtual void SetBkMode(BackgroundMode mode) = 0;
  virtual void SetBkColor(COLORREF color) = 0;
  virtual void SetTextColor(COLORREF color) = 0;
  virtual void SelectFont(FontHandle font) = 0;
  // Draws text with its top-left corner at (x, y).
  virtual void TextOut(int x, int y, std::string_view text) = 0;
  // Draws an image whose own Draw has nothing better to do (stand-in images).
  virtual void DrawImage(const BaseImage& image, int x, int y) {}
};

}  // namespace html
