// A part's compressed pixel stream from outside: the first two bytes choose
// the row width; the rows are decoded with skips, copies and blends into a
// buffer of exactly one row, as the sprite's paths do.
#include <cstdint>
#include <vector>

#include "duvo/gfx/Off4Decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int width = 1 + ((data[0] << 8 | data[1]) % 4000);
  std::vector<uint8_t> row(static_cast<size_t>(width));
  static std::vector<uint8_t> table(65536, 1);
  Off4Decoder& d = xOff4Decoder();
  d.Start(data + 2, data + size, width);
  for (int y = 0; y < 64; ++y) {
    d.RefillBeforeRow();
    switch (y % 3) {
      case 0: d.Copy(row.data(), width); break;
      case 1: d.Skip(width); break;
      default: d.Blend(row.data(), width, table.data()); break;
    }
  }
  return 0;
}
