/*
 * Allocates and frees a bitmap's pixel block and colour table and works out row sizes. Create
 * empties the record, takes the row size from BitmapRowBytes and sets the fields only once its
 * allocations have succeeded, so a failure leaves the defaults. It writes no pixels itself.
 */
#include "vimbo/core/bitmap.h"

#include <algorithm>
#include <cstring>

#include "vimbo/core/player_memory.h"

namespace vimbo {

int64_t BitmapRowBytes(int32_t format, int32_t width) {
  int64_t w = width;
  switch (format) {
    // Rows round up to 4 bytes: 33 pixels give (33 + 31) >> 3 = 8, while 32 give 7, masked down to
    // 4.
    case kBitmap1Bit: return ((w + 31) >> 3) & ~int64_t{3};
    case kBitmap2Bit: return ((w + 15) >> 2) & ~int64_t{3};
    case kBitmap4Bit: return ((w + 7) >> 1) & ~int64_t{3};
    case kBitmap8Bit: return (w + 3) & ~int64_t{3};
    case kBitmap555: return (2 * w + 3) & ~int64_t{3};
    case kBitmap32: return 4 * w;
    default: return -1;
  }
}

bool Bitmap::Create(int32_t newFormat, int32_t newWidth, int32_t newHeight, const uint32_t* table) {
  // `table` must not point into this bitmap's own colour table, which is freed here before the
  // copy.
  Destroy();
  // Sizes are checked in 64 bits: 65535 x 65535 must not wrap into a small block.
  if (newWidth <= 0 || newHeight <= 0 || int64_t{newWidth} * newHeight > kMaxBitmapPixels) return false;
  int64_t bytesPerRow = BitmapRowBytes(newFormat, newWidth);
  if (bytesPerRow <= 0) return false;
  uint32_t* newTable = nullptr;
  if (newFormat <= kBitmap8Bit) {
    // One word for the count and 256 for colours; a larger count in `table` is cut to 256.
    newTable = static_cast<uint32_t*>(PlayerAlloc(257 * sizeof(uint32_t)));
    if (!newTable) return false;
    uint32_t count = table ? std::min<uint32_t>(table[0], 256) : 0;
    newTable[0] = count;
    if (count) std::memcpy(newTable + 1, table + 1, count * sizeof(uint32_t));
  }
  auto* newPixels = static_cast<uint8_t*>(PlayerAlloc(static_cast<size_t>(bytesPerRow * newHeight)));
  if (!newPixels) {
    PlayerFree(newTable);
    return false;
  }
  pixels = newPixels;
  colorTable = newTable;
  format = newFormat;
  width = newWidth;
  height = newHeight;
  rowBytes = static_cast<int32_t>(bytesPerRow);
  hasAlpha = 0;
  for (int32_t i = 0; i < ColorCount(); ++i)
    if ((Colors()[i] >> 24) != 255) hasAlpha = 1;
  return true;
}

void Bitmap::Destroy() {
  PlayerFree(pixels);
  PlayerFree(colorTable);
  Clear();
}

void Bitmap::Clear() { *this = Bitmap{}; }

void Bitmap::SwapBytes(uint8_t* data, size_t bytes, int32_t format) {
  if (format == kBitmap555) {
    for (size_t i = 0; i + 1 < bytes; i += 2) std::swap(data[i], data[i + 1]);
  } else if (format == kBitmap32) {
    // A tail shorter than one pixel stays as it is: of 6 bytes, the last 2 are untouched.
    for (size_t i = 0; i + 3 < bytes; i += 4) {
      std::swap(data[i], data[i + 3]);
      std::swap(data[i + 1], data[i + 2]);
    }
  }
}

}  // namespace vimbo
