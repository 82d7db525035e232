#pragma once
// The paint context over a plat device context: what screen elements and
// images draw with when the display paints (and when tests draw headless).

#include "html/PaintContext.h"

namespace html {

class GdiPaintContext : public PaintContext {
 public:
  explicit GdiPaintContext(plat::HDC dc) : dc_(dc) {}
  void SetBkMode(BackgroundMode mode) override;
  void SetBkColor(COLORREF color) override;
  void SetTextColor(COLORREF color) override;
  void SelectFont(FontHandle font) override;
  void TextOut(int x, int y, std::string_view text) override;
  void DrawBitmap(plat::HBITMAP bitmap, plat::HBITMAP mask, plat::HPALETTE palette, int x, int y, int width,
                  int height) override;

 private:
  plat::HDC dc_;
};

}  // namespace html
