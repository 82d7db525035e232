#pragma once
// A decoded bitmap character: rows of pixels top to bottom in one of six
// formats, and for the colour-mapped formats a table of frame colours. Made
// by the bitmap decoder on first use of the character, freed with it.
//
// Palette pixels are stored most significant bits first within their byte;
// 16- and 32-bit pixels in the frame buffer's byte order (5-5-5 words, and
// frame colours: blue in the low byte, alpha in the top byte, colours
// premultiplied by alpha).

#include <cstddef>
#include <cstdint>

namespace vimbo {

enum BitmapFormat : int32_t {
  kBitmap1Bit = 0,
  kBitmap2Bit = 1,
  kBitmap4Bit = 2,
  kBitmap8Bit = 3,  // formats 0 to 3 go through the colour table
  kBitmap555 = 4,
  kBitmap32 = 5,
};

// Bounds on decoded pixels: a movie's dimensions (up to 65535 x 65535) are
// checked in 64 bits against these before anything is allocated.
constexpr int64_t kMaxBitmapPixels = int64_t{1} << 24;
constexpr int64_t kMaxMoviePixels = int64_t{1} << 25;

// Bytes per row of a format, rounded as the format wants; -1 for an unknown format.
int64_t BitmapRowBytes(int32_t format, int32_t width);

struct Bitmap {
  uint8_t* pixels = nullptr;
  // Formats 0 to 3: a block holding the entry count, then up to 256 frame colours.
  uint32_t* colorTable = nullptr;
  int32_t format = kBitmap32;
  int32_t width = 0;
  int32_t height = 0;
  int32_t rowBytes = 0;
  // Some colour table entry has an alpha byte other than 255, or the decoder said so.
  uint32_t hasAlpha = 0;

  // Sets the fields and allocates the pixels (and copies `table`, count then
  // colours, for formats 0 to 3: none given makes an empty table). False, with
  // nothing kept, for a size outside 1..kMaxBitmapPixels, an unknown format or
  // when memory is short.
  bool Create(int32_t format, int32_t width, int32_t height, const uint32_t* table);
  void Destroy();
  // Empties the record without freeing.
  void Clear();
  bool HasPixels() const { return pixels != nullptr; }
  int32_t ColorCount() const { return colorTable ? static_cast<int32_t>(colorTable[0]) : 0; }
  const uint32_t* Colors() const { return colorTable ? colorTable + 1 : nullptr; }

  // Format 4: swaps the two bytes of every 16-bit pixel; format 5: reverses the
  // four bytes of every 32-bit pixel; other formats unchanged.
  static void SwapBytes(uint8_t* data, size_t bytes, int32_t format);
};

}  // namespace vimbo
