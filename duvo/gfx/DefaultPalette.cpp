/*
 * Builds a fixed 256-colour table once and hands out a pointer to it. The table is filled in index
 * order: ten fixed colours, a colour cube, three single-colour ramps, greys, one near-black entry
 * and ten more fixed colours. The bytes after the table keep the zero they get when the record is
 * created.
 */
#include "duvo/gfx/DefaultPalette.h"

#include <array>

namespace {

using Record = std::array<uint8_t, kPaletteRecordBytes>;

void put(Record& r, int index, uint32_t rgb) {
  r[index * 3] = static_cast<uint8_t>(rgb >> 16);
  r[index * 3 + 1] = static_cast<uint8_t>(rgb >> 8);
  r[index * 3 + 2] = static_cast<uint8_t>(rgb);
}

Record build() {
  Record r{};
  const uint32_t low[10] = {0xFFFFFF, 0x800000, 0x008000, 0x808000, 0x000080,
                            0x800080, 0x008080, 0xC0C0C0, 0xFFFFFF, 0xFFFFFF};
  for (int i = 0; i < 10; ++i) put(r, i, low[i]);
  // The 6 x 6 x 6 cube, red slowest, without the eight corners of FF and 00 only.
  const uint32_t levels[6] = {0xFF, 0xCC, 0x99, 0x66, 0x33, 0x00};
  // 216 combinations less the 8 skipped corners give 208 colours, which fill 10 to 217. The ramps
  // start at the fixed index 218, so a change to the levels or the skip test must keep that count.
  int index = 10;
  for (uint32_t red : levels)
    for (uint32_t green : levels)
      for (uint32_t blue : levels) {
        auto corner = [](uint32_t v) { return v == 0xFF || v == 0x00; };
        if (corner(red) && corner(green) && corner(blue)) continue;
        put(r, index++, (red << 16) | (green << 8) | blue);
      }
  const uint32_t ramp[6] = {0xEE, 0xDD, 0xBB, 0xAA, 0x77, 0x44};
  for (int i = 0; i < 6; ++i) {
    put(r, 218 + i, ramp[i] << 16);
    put(r, 224 + i, ramp[i] << 8);
    put(r, 230 + i, ramp[i]);
  }
  const uint32_t greys[9] = {0xEE, 0xDD, 0xBB, 0xAA, 0x88, 0x77, 0x55, 0x44, 0x22};
  // The factor copies the level into all three bytes, so 0xEE becomes 0xEEEEEE.
  for (int i = 0; i < 9; ++i) put(r, 236 + i, greys[i] * 0x010101u);
  put(r, 245, 0x000001);
  const uint32_t high[10] = {0xFFFFFF, 0xFFFFFF, 0x808080, 0xFF0000, 0x00FF00,
                             0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0x000000};
  for (int i = 0; i < 10; ++i) put(r, 246 + i, high[i]);
  return r;
}

}  // namespace

const uint8_t* xDefaultPalette() {
  // Built at the first call; the pointer stays valid until the program ends.
  static const Record record = build();
  return record.data();
}
