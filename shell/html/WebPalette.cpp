/*
 * Builds a GDI palette from palette file bytes and owns its handle. Load frees the old palette
 * before checking the data, so a refused load leaves none.
 */
#include "html/WebPalette.h"

namespace html {

WebPalette::~WebPalette() {
  if (palette_) plat::deleteObject(palette_);
}

bool WebPalette::Load(const uint8_t* data, size_t size) {
  if (palette_) plat::deleteObject(palette_);
  palette_ = nullptr;
  if (!data || size != kResourceSize) return false;
  plat::LOGPALETTE log;
  log.palVersion = 0x300;
  log.palNumEntries = 256;
  for (int i = 0; i < 256; ++i) {
    // The last entry starts at 24 + 1020 = 1044 and ends at 1048, the size checked above.
    const uint8_t* e = data + 24 + 4 * i;
    log.palPalEntry[i] = plat::PALETTEENTRY{e[0], e[1], e[2], e[3]};
  }
  palette_ = plat::createPalette(&log);
  return palette_ != nullptr;
}

}  // namespace html
