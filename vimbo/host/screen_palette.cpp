#include "vimbo/host/screen_palette.h"

#include "vimbo/render/shared_palette.h"

namespace vimbo {

plat::HPALETTE SharedScreenPalette() {
  PaletteCache* shared = GetSharedPalette();
  return shared ? shared->palette : nullptr;
}

namespace {

// Selects and realises the shared palette in `dc` as a background palette,
// then puts the context's own palette back.
void RealizeShared(plat::HDC dc) {
  plat::HPALETTE shared = SharedScreenPalette();
  if (!shared) return;
  plat::HPALETTE old = plat::selectPalette(dc, shared, 1);
  plat::realizePalette(dc);
  plat::selectPalette(dc, old, 1);
}

}  // namespace

bool RealizeStandardPalette(plat::HWND window) {
  plat::HPALETTE standard = MakeStandardPalette();
  if (!standard) return false;
  plat::HDC dc = plat::getDC(window);
  plat::HPALETTE old = plat::selectPalette(dc, standard, 0);
  plat::realizePalette(dc);
  CheckSystemPalette();
  RealizeShared(dc);
  plat::selectPalette(dc, old, 1);
  plat::releaseDC(window, dc);
  plat::deleteObject(standard);
  return true;
}

void CheckScreenPalette(plat::HWND window) {
  CheckSystemPalette();
  plat::HDC dc = plat::getDC(window);
  RealizeShared(dc);
  plat::releaseDC(window, dc);
}

}  // namespace vimbo
