// The BMP decoder (see bmp.h for what it accepts).
#include <algorithm>
#include <cstring>

#include "plat/bmp.h"

namespace plat {
namespace {

// Turns the bytes of a BMP file into top-down rows of 32-bit ARGB pixels, and at 8 bits or fewer
// also into a palette and one index per pixel. decodeBmp first runs readHeader, and the pixel
// loops rely on the limits it puts on size, depth and compression. Indexed data is unpacked, by
// decodeRle if it is run-length coded, and then looked up in the palette; deeper pixels are
// converted directly, through Channel masks at 16 and 32 bits. Reader's getters do not check
// bounds, so a has() call covering the bytes must come first.
constexpr int kMaxSide = 16384;
// 67,108,864 pixels: 16384 x 4096 just fits, while 16384 x 16384 passes the side limit but not
// this one.
constexpr int64_t kMaxPixels = int64_t{1} << 26;

class Reader {
 public:
  Reader(const uint8_t* d, size_t n) : data_(d), size_(n) {}
  // Testing offset first keeps size_ - offset from wrapping, and no sum is formed that could
  // overflow. With 20 bytes, has(18, 2) holds and has(18, 3) does not.
  bool has(size_t offset, size_t length) const { return offset <= size_ && length <= size_ - offset; }
  uint16_t u16(size_t o) const { return static_cast<uint16_t>(data_[o] | (data_[o + 1] << 8)); }
  uint32_t u32(size_t o) const {
    // Each byte is widened before the shift, since a byte of 0x80 or more shifted by 24 as an int
    // would run into the sign bit.
    return uint32_t{data_[o]} | (uint32_t{data_[o + 1]} << 8) | (uint32_t{data_[o + 2]} << 16) |
           (uint32_t{data_[o + 3]} << 24);
  }
  int32_t s32(size_t o) const { return static_cast<int32_t>(u32(o)); }
  uint8_t u8(size_t o) const { return data_[o]; }
  size_t size() const { return size_; }

 private:
  // Borrowed, not copied: the buffer must outlive the Reader.
  const uint8_t* data_;
  size_t size_;
};

// One colour channel of a packed pixel. The mask 0x03E0 gives shift 5 and bits 5.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  int bits = 0;
  explicit Channel(uint32_t m = 0) : mask(m) {
    // A zero mask has no set bit to stop the loop below.
    if (!m) return;
    while (!((m >> shift) & 1)) ++shift;
    bits = __builtin_popcount(m);
  }
  // The channel widened or narrowed to 8 bits.
  uint8_t of(uint32_t v) const {
    if (!mask) return 0;
    uint32_t c = (v & mask) >> shift;
    if (bits >= 8) return static_cast<uint8_t>(c >> (bits - 8));
    // Narrow channels repeat their bits (5 bits abcde give abcdeabc).
    uint32_t out = 0;
    int filled = 0;
    // For the 5-bit value 10110, out becomes 10110 and then 1011010110 with filled at 10; dropping
    // the 2 lowest bits gives 10110101. Full scale thus maps to 255 and zero to 0.
    while (filled < 8) {
      out = (out << bits) | c;
      filled += bits;
    }
    return static_cast<uint8_t>(out >> (filled - 8));
  }
};

// The header in normalized form: height is positive with the row order moved to topDown, masks run
// red, green, blue, alpha, and paletteOffset counts from the start of the file.
struct Header {
  int width = 0, height = 0, bpp = 0;
  bool topDown = false;
  uint32_t compression = 0;
  uint32_t masks[4] = {0, 0, 0, 0};
  bool hasMasks = false;
  size_t paletteOffset = 0;
  int paletteCount = 0;
  int paletteEntrySize = 4;
};

// Fills h while checking, so h is complete only when the result is BmpError::None.
BmpError readHeader(const Reader& r, Header& h) {
  // The 14-byte file header plus the 4-byte size field of the header after it.
  if (!r.has(0, 18)) return BmpError::Truncated;
  if (r.u8(0) != 'B' || r.u8(1) != 'M') return BmpError::BadSignature;
  uint32_t headerSize = r.u32(14);
  if (headerSize != 12 && headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 &&
      headerSize != 124)
    return headerSize < 12 ? BmpError::BadHeader : BmpError::Unsupported;
  if (!r.has(14, headerSize)) return BmpError::Truncated;
  // 64 bits wide, so that negating the lowest 32-bit height and multiplying the sides cannot
  // overflow.
  int64_t width, height;
  int planes;
  // This short header has unsigned 16-bit sides, so it is never top-down, and no compression
  // field, so compression keeps its default of 0.
  if (headerSize == 12) {
    width = r.u16(18);
    height = r.u16(20);
    planes = r.u16(22);
    h.bpp = r.u16(24);
    h.paletteEntrySize = 3;
  } else {
    width = r.s32(18);
    height = r.s32(22);
    planes = r.u16(26);
    h.bpp = r.u16(28);
    h.compression = r.u32(30);
  }
  if (planes != 1) return BmpError::BadHeader;
  if (height < 0) {
    h.topDown = true;
    height = -height;
  }
  if (width <= 0 || height <= 0) return BmpError::BadHeader;
  if (width > kMaxSide || height > kMaxSide || width * height > kMaxPixels) return BmpError::TooLarge;
  h.width = static_cast<int>(width);
  h.height = static_cast<int>(height);
  int b = h.bpp;
  if (b != 1 && b != 4 && b != 8 && b != 16 && b != 24 && b != 32) return BmpError::Unsupported;
  switch (h.compression) {
    case BI_RGB: break;
    case BI_RLE8:
      // decodeRle counts rows from the bottom, so top-down files are refused here.
      if (b != 8 || h.topDown) return BmpError::Unsupported;
      break;
    case BI_RLE4:
      if (b != 4 || h.topDown) return BmpError::Unsupported;
      break;
    case BI_BITFIELDS:
    case 6:  // BI_ALPHABITFIELDS
      if (b != 16 && b != 32) return BmpError::Unsupported;
      h.hasMasks = true;
      break;
    default: return BmpError::Unsupported;
  }
  size_t after = 14 + headerSize;
  if (h.hasMasks) {
    int count = h.compression == 6 ? 4 : 3;
    if (headerSize >= 56) count = 4;
    if (headerSize == 40) {
      // The masks follow a plain info header.
      if (!r.has(after, 4u * count)) return BmpError::Truncated;
      for (int i = 0; i < count; ++i) h.masks[i] = r.u32(after + 4 * i);
      after += 4u * count;
    } else {
      // Reads only masks that lie inside the header. With 52 bytes and compression 6, i = 3 would
      // need 56 bytes, so the alpha mask stays 0.
      for (int i = 0; i < count && 40 + 4 * i + 4 <= static_cast<int>(headerSize); ++i)
        h.masks[i] = r.u32(14 + 40 + 4 * i);
    }
  } else if (headerSize >= 56 && (b == 16 || b == 32)) {
    // V4 and V5 headers carry an alpha mask even for BI_RGB files.
    uint32_t alpha = r.u32(14 + 52);
    if (alpha && b == 32 && h.compression == BI_RGB) {
      h.masks[0] = 0xFF0000;
      h.masks[1] = 0xFF00;
      h.masks[2] = 0xFF;
      h.masks[3] = alpha;
      // Keeps decodeBmp from putting in its default masks, which have no alpha.
      h.hasMasks = true;
    }
  }
  if (b <= 8) {
    uint32_t used = headerSize == 12 ? 0 : r.u32(46);
    uint32_t full = 1u << b;
    // Zero stands for a full table, and larger counts are cut to it: at 4 bits, 0 and 200 both
    // give 16, while 5 stays 5.
    h.paletteCount = static_cast<int>(used == 0 || used > full ? full : used);
    h.paletteOffset = after;
    if (!r.has(after, static_cast<size_t>(h.paletteCount) * h.paletteEntrySize)) return BmpError::Truncated;
  }
  return BmpError::None;
}

uint32_t argb(uint8_t a, uint8_t r, uint8_t g, uint8_t b) {
  return (uint32_t{a} << 24) | (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
}

// Expects indices to hold width * height zeros already, because pixels skipped by line ends and
// deltas are not written and keep index 0.
BmpError decodeRle(const Reader& r, size_t offset, const Header& h, std::vector<uint8_t>& indices) {
  const bool four = h.compression == BI_RLE4;
  int x = 0, y = 0;  // y counts rows from the bottom
  size_t p = offset;
  auto put = [&](uint8_t v) {
    // Positions outside the image are dropped, as a delta may move x past the right edge. In an
    // image 10 rows high, y = 0 lands in row 9.
    if (x < h.width && y < h.height) indices[static_cast<size_t>(h.height - 1 - y) * h.width + x] = v;
    ++x;
  };
  while (true) {
    if (p == r.size()) return BmpError::None;  // no end marker: the rows given are kept
    if (!r.has(p, 2)) return BmpError::BadRle;
    uint8_t n = r.u8(p), v = r.u8(p + 1);
    p += 2;
    if (n > 0) {
      // 4-bit runs alternate the two halves of v, high half first: n = 5 with v = 0x12 gives 1, 2,
      // 1, 2, 1. A run stops at the right edge and does not wrap.
      for (int i = 0; i < n && x < h.width; ++i) put(four ? ((i & 1) ? (v & 0x0F) : (v >> 4)) : v);
      continue;
    }
    if (v == 0) {
      x = 0;
      ++y;
      if (y >= h.height) return BmpError::None;
    } else if (v == 1) {
      return BmpError::None;
    } else if (v == 2) {
      if (!r.has(p, 2)) return BmpError::BadRle;
      x += r.u8(p);
      y += r.u8(p + 1);
      p += 2;
      if (y >= h.height) return BmpError::None;
    } else {
      size_t bytes = four ? (v + 1u) / 2 : v;
      // Literal pixels are padded to an even number of bytes. Five 4-bit pixels take 3 bytes and
      // are stored in 4.
      size_t padded = (bytes + 1) & ~size_t{1};
      if (!r.has(p, padded)) return BmpError::BadRle;
      for (int i = 0; i < v; ++i) {
        uint8_t b = r.u8(p + (four ? i / 2 : i));
        // Only the copying stops; p still moves past the whole block, so the next code is read
        // from the right place.
        if (x >= h.width) break;
        put(four ? ((i & 1) ? (b & 0x0F) : (b >> 4)) : b);
      }
      p += padded;
    }
  }
}

}  // namespace

// Callers must check the error before using the image, which may be partly filled when decoding
// fails.
BmpDecodeResult decodeBmp(const uint8_t* data, size_t size) {
  BmpDecodeResult result;
  if (!data) {
    result.error = BmpError::Truncated;
    return result;
  }
  Reader r(data, size);
  Header h;
  if ((result.error = readHeader(r, h)) != BmpError::None) return result;
  BmpImage& img = result.image;
  img.width = h.width;
  img.height = h.height;
  img.bitsPerPixel = h.bpp;
  img.topDown = h.topDown;
  size_t offset = r.u32(10);
  if (offset > size) {
    result.error = BmpError::Truncated;
    return result;
  }
  size_t count = static_cast<size_t>(h.width) * h.height;
  if (h.bpp <= 8) {
    img.palette.resize(h.paletteCount);
    for (int i = 0; i < h.paletteCount; ++i) {
      size_t o = h.paletteOffset + static_cast<size_t>(i) * h.paletteEntrySize;
      img.palette[i] = RGBQUAD{r.u8(o), r.u8(o + 1), r.u8(o + 2), 0};
    }
    img.indices.assign(count, 0);
    if (h.compression == BI_RLE8 || h.compression == BI_RLE4) {
      if ((result.error = decodeRle(r, offset, h, img.indices)) != BmpError::None) return result;
    } else {
      size_t stride = static_cast<size_t>(dibStride(h.width, h.bpp));
      // One check covers the whole pixel block, so the loops below read without checks.
      if (!r.has(offset, stride * h.height)) {
        result.error = BmpError::Truncated;
        return result;
      }
      for (int y = 0; y < h.height; ++y) {
        // Output rows run top first whatever the file's order. In a bottom-up file of 4 rows, y =
        // 0 reads stored row 3.
        size_t row = offset + stride * (h.topDown ? y : h.height - 1 - y);
        uint8_t* out = &img.indices[static_cast<size_t>(y) * h.width];
        for (int x = 0; x < h.width; ++x) {
          if (h.bpp == 8) {
            out[x] = r.u8(row + x);
          } else if (h.bpp == 4) {
            uint8_t b = r.u8(row + x / 2);
            out[x] = (x & 1) ? (b & 0x0F) : (b >> 4);
          } else {
            // The leftmost pixel is the highest bit: x = 10 reads bit 5 of the second byte.
            out[x] = (r.u8(row + x / 8) >> (7 - (x & 7))) & 1;
          }
        }
      }
    }
    img.pixels.resize(count);
    for (size_t i = 0; i < count; ++i) {
      uint8_t k = img.indices[i];
      // A short palette can leave indices without an entry. Those pixels come out opaque black,
      // and img.indices keeps the value as read.
      if (k < img.palette.size()) {
        const RGBQUAD& q = img.palette[k];
        img.pixels[i] = argb(0xFF, q.rgbRed, q.rgbGreen, q.rgbBlue);
      } else {
        img.pixels[i] = argb(0xFF, 0, 0, 0);
      }
    }
    return result;
  }

  size_t stride = static_cast<size_t>(dibStride(h.width, h.bpp));
  if (!r.has(offset, stride * h.height)) {
    result.error = BmpError::Truncated;
    return result;
  }
  uint32_t masks[4] = {h.masks[0], h.masks[1], h.masks[2], h.masks[3]};
  if (!h.hasMasks) {
    if (h.bpp == 16) {
      masks[0] = 0x7C00;
      masks[1] = 0x03E0;
      masks[2] = 0x001F;
    } else {
      masks[0] = 0xFF0000;
      masks[1] = 0x00FF00;
      masks[2] = 0x0000FF;
    }
    masks[3] = 0;
  }
  Channel red(masks[0]), green(masks[1]), blue(masks[2]), alpha(masks[3]);
  img.hasAlpha = masks[3] != 0;
  img.pixels.resize(count);
  for (int y = 0; y < h.height; ++y) {
    size_t row = offset + stride * (h.topDown ? y : h.height - 1 - y);
    uint32_t* out = &img.pixels[static_cast<size_t>(y) * h.width];
    for (int x = 0; x < h.width; ++x) {
      uint32_t v;
      if (h.bpp == 24) {
        size_t o = row + 3u * x;
        // Stored as blue, green, red, so the masks are not consulted at this depth.
        out[x] = argb(0xFF, r.u8(o + 2), r.u8(o + 1), r.u8(o));
        continue;
      }
      v = h.bpp == 16 ? r.u16(row + 2u * x) : r.u32(row + 4u * x);
      out[x] = argb(img.hasAlpha ? alpha.of(v) : 0xFF, red.of(v), green.of(v), blue.of(v));
    }
  }
  return result;
}

}  // namespace plat
