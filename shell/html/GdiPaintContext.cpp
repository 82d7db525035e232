/*
 * Passes each drawing call on to plat for the one device context it was given, so colours,
 * background mode and font stay in force for the next TextOut. Only DrawBitmap needs a second,
 * temporary memory context to copy from.
 */
#include "html/GdiPaintContext.h"

#include "plat/text.h"

namespace html {

void GdiPaintContext::SetBkMode(BackgroundMode mode) {
  plat::setBkMode(dc_, mode == kTransparent ? plat::TRANSPARENT : plat::OPAQUE);
}

void GdiPaintContext::SetBkColor(COLORREF color) { plat::setBkColor(dc_, color); }

void GdiPaintContext::SetTextColor(COLORREF color) { plat::setTextColor(dc_, color); }

void GdiPaintContext::SelectFont(FontHandle font) {
  if (font) plat::selectObject(dc_, reinterpret_cast<plat::HFONT>(font));
}

void GdiPaintContext::TextOut(int x, int y, std::string_view text) {
  plat::textOut(dc_, x, y, text.data(), static_cast<int>(text.size()));
}

void GdiPaintContext::DrawBitmap(plat::HBITMAP bitmap, plat::HBITMAP mask, plat::HPALETTE palette, int x, int y,
                                 int width, int height) {
  plat::HDC memory = plat::createCompatibleDC(dc_);
  if (!memory) return;
  plat::HPALETTE oldPalette = nullptr;
  if (palette) {
    oldPalette = plat::selectPalette(memory, palette, 0);
    plat::realizePalette(memory);
  }
  plat::HBITMAP old = nullptr;
  // Two steps make the picture see-through: AND with the mask keeps the page where the mask is
  // white and blackens the rest, then OR adds the image, whose transparent pixels are black and
  // change nothing. The order matters, as OR first would mix image and page.
  if (mask) {
    old = plat::selectObject(memory, mask);
    plat::bitBlt(dc_, x, y, width, height, memory, 0, 0, plat::SRCAND);
    plat::selectObject(memory, bitmap);
    plat::bitBlt(dc_, x, y, width, height, memory, 0, 0, plat::SRCPAINT);
  } else {
    old = plat::selectObject(memory, bitmap);
    plat::bitBlt(dc_, x, y, width, height, memory, 0, 0, plat::SRCCOPY);
  }
  // The bitmap belongs to the caller and can be selected into only one context at a time, so it is
  // released before the context goes.
  if (old) plat::selectObject(memory, old);
  if (oldPalette) plat::selectPalette(memory, oldPalette, 0);
  plat::deleteDC(memory);
}

}  // namespace html
