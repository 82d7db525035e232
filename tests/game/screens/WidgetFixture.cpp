#include "WidgetFixture.h"

#include "duvo/gfx/DefaultPalette.h"

namespace widgettest {

uint32_t PaletteColour(uint32_t rgb) {
  // Written from the palette's table: the closest entry by squared distance,
  // entry 0 (transparent in the art) left out.
  const uint8_t* table = xDefaultPalette();
  const long r = rgb >> 16 & 0xFF, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
  long best = -1;
  uint32_t colour = 0;
  for (int i = 1; i < 256; ++i) {
    const long dr = table[i * 3] - r, dg = table[i * 3 + 1] - g, db = table[i * 3 + 2] - b;
    const long d = dr * dr + dg * dg + db * db;
    if (best < 0 || d < best) {
      best = d;
      colour = uint32_t(table[i * 3]) << 16 | uint32_t(table[i * 3 + 1]) << 8 | table[i * 3 + 2];
    }
  }
  return colour;
}

}  // namespace widgettest
