#pragma once
// The C++ side of the JPEG glue: one call that decodes a JPEG held in
// memory, raising JPEGException when libjpeg refuses it (the C glue has
// already cleaned up by then). JPEGImage::Decode catches it and fails.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace html {

class JPEGException {};

struct JPEGPixels {
  int width = 0;
  int height = 0;
  // True colour: 0x00RRGGBB; with a colour map: indices into it.
  std::vector<uint32_t> colors;
  std::vector<uint8_t> indices;
};

// Where decoded rows go, once the size is known: room for `height` rows of
// 4-byte pixels (blue, green, red, unused) or of 1-byte indices, with the
// stride in bytes; null refuses.
using JPEGRowAllocator = std::function<uint8_t*(int width, int height, size_t* stride)>;

// Decodes to true colour (a null map) or to indices of a 256-colour map of
// 3 x 256 bytes (the reds, then the greens, then the blues). Pictures larger
// than the image limits, CMYK pictures and broken data raise JPEGException.
void DecodeJPEGInto(const uint8_t* data, size_t length, const uint8_t* colormap, const JPEGRowAllocator& allocate);
// The same into memory of its own (colours as 0x00RRGGBB).
JPEGPixels DecodeJPEG(const uint8_t* data, size_t length, const uint8_t* colormap = nullptr);

}  // namespace html
