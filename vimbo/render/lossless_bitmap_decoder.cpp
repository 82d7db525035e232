#include <algorithm>
#include <cstring>

#include "vimbo/core/tag_reader.h"
#include "vimbo/render/bitmap_decoder.h"
#include "vimbo/render/zlib_stream.h"

namespace vimbo {
namespace {

// Premultiplied colours never exceed their alpha; stored ones that do are
// lowered to it, so that unpremultiplying them later stays in range.
uint32_t Premultiplied(uint32_t c) {
  uint32_t a = c >> 24;
  return a << 24 | std::min((c >> 16) & 0xFF, a) << 16 | std::min((c >> 8) & 0xFF, a) << 8 | std::min(c & 0xFF, a);
}

}  // namespace

bool DecodeLosslessBitmap(MovieSpan body, bool withAlpha, int64_t maxPixels, Bitmap& out) {
  out.Destroy();
  TagReader r(body.data, 0, std::max(0, body.length));
  int32_t format = r.ReadU8();
  int32_t width = r.ReadU16(), height = r.ReadU16();
  if (format > kBitmap32 || int64_t{width} * height > maxPixels) return false;
  int32_t colours = format <= kBitmap8Bit ? r.ReadU8() + 1 : 0;
  ZlibStream stream;
  if (!stream.Begin({r.Here(), r.Remaining()})) return false;
  uint32_t table[257] = {0};
  if (format <= kBitmap8Bit) {
    int entryBytes = withAlpha ? 4 : 3;
    int32_t n = 0;
    for (; n < colours; ++n) {
      uint8_t e[4] = {0, 0, 0, 255};
      if (stream.Read(e, entryBytes) != entryBytes) break;
      uint32_t c = uint32_t{e[3]} << 24 | uint32_t{e[0]} << 16 | uint32_t{e[1]} << 8 | e[2];
      table[n + 1] = withAlpha ? Premultiplied(c) : c;
    }
    table[0] = static_cast<uint32_t>(n);
    // Without a single colour the indices name nothing: no picture.
    if (n == 0) return false;
  }
  if (!out.Create(format, width, height, table)) return false;
  if (withAlpha) out.hasAlpha = 1;
  size_t bytes = static_cast<size_t>(out.rowBytes) * static_cast<size_t>(out.height);
  size_t got = 0;
  while (got < bytes) {
    int32_t n = stream.Read(out.pixels + got, static_cast<int32_t>(std::min<size_t>(bytes - got, 1 << 30)));
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  // A stream that ends early leaves the rest of the picture blank, never
  // whatever the memory held before.
  std::memset(out.pixels + got, 0, bytes - got);
  Bitmap::SwapBytes(out.pixels, bytes, format);
  if (format == kBitmap32) {
    auto* pixels = reinterpret_cast<uint32_t*>(out.pixels);
    size_t count = bytes / 4;
    // Without an alpha plane the first byte of each pixel is padding: the
    // pixels are opaque.
    if (withAlpha) {
      for (size_t i = 0; i < count; ++i) pixels[i] = Premultiplied(pixels[i]);
    } else {
      for (size_t i = 0; i < count; ++i) pixels[i] |= 0xFF000000u;
    }
  }
  return true;
}

}  // namespace vimbo
