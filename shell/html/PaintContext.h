#pragma once
// The drawing seam of screen elements: the few device-context calls that
// Draw needs. The display implements it over plat's device contexts; tests
// record the calls.

#include <string_view>

#include "html/FontMetrics.h"
#include "html/HtmlTypes.h"
#include "plat/gdi.h"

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
  // Draws a bitmap of an image at (x, y), width x height, with `palette`
  // selected and realized. With a mask, the mask goes first with SRCAND and
  // the bitmap then with SRCPAINT (transparent where the mask is white);
  // without one the bitmap is copied.
  virtual void DrawBitmap(plat::HBITMAP bitmap, plat::HBITMAP mask, plat::HPALETTE palette, int x, int y, int width,
                          int height) {}
};

}  // namespace html
