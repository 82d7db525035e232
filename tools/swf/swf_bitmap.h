#pragma once
// Lossless bitmaps for test movies: a picture made from a named pattern,
// kept as the premultiplied colours the movie means (0xAARRGGBB), and its
// encoding as a DefineBitsLossless or DefineBitsLossless2 body (colour-mapped,
// 15-bit or 32-bit, zlib-compressed).
//
// Patterns: "ramp" (red across, green down, blue against red: smooth),
// "checker" (four colours in 4 x 4 cells: hard edges), "quads" (four colours,
// one per quarter). Lossless2 adds an alpha plane: "alpha=ramp" (alpha across),
// "alpha=half" (128 everywhere) or "alpha=holes" (every third cell clear).
// 15-bit pictures keep 5 bits per channel, read back as 8k + 7 (0 for 0).

#include <cstdint>
#include <string>
#include <vector>

namespace swf {

struct BitmapTable {
  uint16_t id = 0;
  bool withAlpha = false;  // DefineBitsLossless2
  int format = 5;          // 3 colour-mapped, 4 15-bit, 5 32-bit
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // premultiplied 0xAARRGGBB, top row first
};

// The picture of a pattern; false with a message for an unknown pattern, or a
// colour-mapped picture of more than 256 colours.
bool MakeBitmap(const std::string& pattern, const std::string& alpha, BitmapTable& table, std::string& error);

// The tag body (id first) of DefineBitsLossless (20) or DefineBitsLossless2 (36).
std::vector<uint8_t> LosslessBody(const BitmapTable& table);
inline int LosslessCode(const BitmapTable& table) { return table.withAlpha ? 36 : 20; }

}  // namespace swf
