#pragma once
// The 256-colour palette the HTML display paints with and maps images onto
// on palette displays. It comes from the program's resource "IDR_WEB_PALETTE"
// of type "PALETTE": a RIFF palette file of exactly 1048 bytes ("RIFF", 1040,
// "PAL ", "data", 1028, version 0x0300, 256 entries of red, green, blue,
// flags). Any other size is refused.

#include <cstddef>
#include <cstdint>

#include "plat/gdi.h"

namespace html {

class WebPalette {
 public:
  static constexpr size_t kResourceSize = 1048;

  WebPalette() = default;
  ~WebPalette();
  WebPalette(const WebPalette&) = delete;
  WebPalette& operator=(const WebPalette&) = delete;

  // WebPalette::Load from the resource's bytes: deletes the current palette;
  // false for data of any size but 1048 bytes; otherwise a palette of the 256
  // entries from offset 24.
  bool Load(const uint8_t* data, size_t size);
  plat::HPALETTE Handle() const { return palette_; }

 private:
  plat::HPALETTE palette_ = nullptr;
};

}  // namespace html
