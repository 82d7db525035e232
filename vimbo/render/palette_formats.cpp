// The span operations of the palette formats: 1, 2, 4 and 8 bits per pixel,
// indices packed from the most significant bit at bit offset x + x offset.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "vimbo/render/palette_mapping.h"
#include "vimbo/render/pixel_format.h"

namespace vimbo {
namespace {

// Writes one packed index and keeps the neighbouring pixels in its byte. With 2 bits, pixel 5 is
// in byte 1 at shift (3 - 1) * 2 = 4, so only the bits 0x30 change.
template <int Bits>
void StoreIndex(uint8_t* row, int32_t p, uint8_t index) {
  if constexpr (Bits == 8) {
    row[p] = index;
  } else {
    constexpr int perByte = 8 / Bits;
    constexpr uint8_t valueMask = (1u << Bits) - 1;
    int shift = (perByte - 1 - p % perByte) * Bits;
    uint8_t& byte = row[p / perByte];
    byte = static_cast<uint8_t>((byte & ~(valueMask << shift)) | ((index & valueMask) << shift));
  }
}

// The inverse of StoreIndex, with the same byte and shift; the result is below 1 << Bits.
template <int Bits>
uint8_t LoadIndex(const uint8_t* row, int32_t p) {
  if constexpr (Bits == 8) {
    return row[p];
  } else {
    constexpr int perByte = 8 / Bits;
    int shift = (perByte - 1 - p % perByte) * Bits;
    return static_cast<uint8_t>((row[p / perByte] >> shift) & ((1u << Bits) - 1));
  }
}

// Maps colours to indices in pieces that fit the stack buffer, then packs each piece into the row.
// Without a palette the row stays as it is.
template <int Bits>
void WritePalette(PixelContext& ctx, uint8_t* row, int32_t x, int32_t count, int32_t y, const SpanPixel* colours) {
  if (!ctx.palette) return;
  uint8_t indices[kSpanBufferPixels];
  for (int32_t done = 0; done < count; done += kSpanBufferPixels) {
    int32_t n = std::min(kSpanBufferPixels, count - done);
    // The pixel position given here leaves out xOffset, which only matters for where the index is
    // stored.
    MapToPalette(ctx, x + done, n, y, colours + done, indices);
    for (int32_t i = 0; i < n; ++i) StoreIndex<Bits>(row, ctx.xOffset + x + done + i, indices[i]);
  }
}

template <int Bits>
void ReadPalette(const PixelContext& ctx, const uint8_t* row, int32_t x, int32_t count, SpanPixel* out) {
  for (int32_t i = 0; i < count; ++i) {
    uint8_t index = LoadIndex<Bits>(row, ctx.xOffset + x + i);
    // A palette may hold fewer colours than the index can name; such an index, or a missing
    // palette, reads as black.
    uint32_t c = ctx.palette && index < ctx.palette->count ? ctx.palette->colors[index] : 0;
    // Blue and green share the first word, 16 bits apart, and red goes in the second: 0x112233
    // becomes 0x00220033 and 0x11.
    out[i] = {(c & 0xFF) | ((c >> 8) & 0xFF) << 16, (c >> 16) & 0xFF};
  }
}

// Bytes of the pattern row cover whole pixels; the pattern repeats every four
// pixels, so byte b of a row takes pattern byte b & 15.
template <int Bits>
void FillPattern(const PixelContext& ctx, uint8_t* row, int32_t x0, int32_t x1, int32_t y, const RasterFill& fill) {
  const uint8_t* pattern = fill.pattern[y & 3];
  int32_t p0 = ctx.xOffset + x0, p1 = ctx.xOffset + x1;
  if (p0 >= p1) return;
  if constexpr (Bits == 8) {
    for (int32_t p = p0; p < p1 && (p & 15); ++p) row[p] = pattern[p & 15];
    // Whole 16-byte copies need p at a multiple of 16, where the pattern starts. For p0 = 5 and p1
    // = 40 the loops cover 5-15, 16-31 and 32-39. If the span ends before the boundary, p is
    // already at or past p1 and the last two loops do nothing.
    int32_t p = (p0 + 15) & ~15;
    for (; p + 16 <= p1; p += 16) std::memcpy(row + p, pattern, 16);
    for (p = std::max(p, p0); p < p1; ++p) row[p] = pattern[p & 15];
  } else {
    constexpr int perByte = 8 / Bits;
    // lastByte is the byte of the last pixel, p1 - 1, so a span ending on a byte boundary does not
    // touch the next byte. With 2 bits, p0 = 1 and p1 = 3 stay in byte 0 with from = 1, to = 3 and
    // mask 0x3F & 0xFC = 0x3C.
    int32_t firstByte = p0 / perByte, lastByte = (p1 - 1) / perByte;
    for (int32_t b = firstByte; b <= lastByte; ++b) {
      int from = b == firstByte ? p0 % perByte : 0;
      int to = b == lastByte ? (p1 - 1) % perByte + 1 : perByte;
      // Bits of the pixels from..to-1 of this byte, most significant first.
      uint8_t mask = static_cast<uint8_t>((0xFFu >> (from * Bits)) & (0xFFu << ((perByte - to) * Bits)));
      row[b] = static_cast<uint8_t>((row[b] & ~mask) | (pattern[b & 15] & mask));
    }
  }
}

// City-block distance between a packed colour and separate channels, from 0 to 765.
uint32_t ChannelDistance(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  return std::abs(static_cast<int>((a >> 16) & 0xFF) - static_cast<int>(r)) +
         std::abs(static_cast<int>((a >> 8) & 0xFF) - static_cast<int>(g)) +
         std::abs(static_cast<int>(a & 0xFF) - static_cast<int>(b));
}

// Pattern pixel (i, j) is the first value where the mask bit is set, else the second.
template <int Bits>
void PackPattern(RasterFill& f, uint16_t mask) {
  constexpr int perByte = 8 / Bits;
  for (int i = 0; i < 4; ++i) {
    for (int byte = 0; byte < 16; ++byte) {
      uint32_t packed = 0;
      for (int m = 0; m < perByte; ++m) {
        int j = (byte * perByte + m) & 3;
        // Bit 15 of the mask is pixel (0, 0) and each row takes four bits, leftmost pixel highest.
        // With 4 bits, values 3 and 5 and a row of 1010, every byte becomes 0x35.
        uint32_t v = (mask >> (15 - 4 * i - j)) & 1 ? f.firstPixel : f.secondPixel;
        packed = packed << Bits | (v & ((1u << Bits) - 1));
      }
      f.pattern[i][byte] = static_cast<uint8_t>(packed);
    }
  }
}

// Chooses two palette indices and a 4 x 4 mask that together approximate the fill's solid colour,
// then packs them for FillPattern. Without a palette both indices are 0, which gives a plain fill
// of index 0.
template <int Bits>
void MakePalettePattern(const PixelContext& ctx, RasterFill& f) {
  f.firstPixel = f.secondPixel = 0;
  uint16_t mask = 0xFFFF;
  if (ctx.palette) {
    const PaletteCache& pal = *ctx.palette;
    uint32_t r = std::min<uint32_t>(255, f.color.red), g = std::min<uint32_t>(255, f.color.green),
             b = std::min<uint32_t>(255, f.color.blue);
    if (Bits == 1) {
      // Black and white mixed by brightness.
      f.firstPixel = pal.inverse[0];
      f.secondPixel = pal.inverse[kInverseCells - 1];
      mask = SolidDitherMask(static_cast<int>((b + g + r + 3) / 48));
    } else {
      f.firstPixel = NearestIndex(pal, r, g, b);
      f.secondPixel = f.firstPixel;
      uint32_t s1 = ChannelDistance(pal.colors[f.firstPixel], r, g, b);
      // A total difference of up to 7 is accepted as it is: the mask stays full and the fill is
      // one plain index.
      if (s1 > 7) {
        // The palette colour reflected around the wanted one, so the two mix to it.
        uint32_t c = pal.colors[f.firstPixel];
        // Wanting 100 and having 90 gives 110; wanting 250 and having 240 would give 260 and is
        // held at 255.
        auto reflect = [](uint32_t want, uint32_t have) { return static_cast<uint32_t>(std::clamp<int>(2 * int(want) - int(have), 0, 255)); };
        uint32_t rr = reflect(r, (c >> 16) & 0xFF), rg = reflect(g, (c >> 8) & 0xFF), rb = reflect(b, c & 0xFF);
        f.secondPixel = NearestIndex(pal, rr, rg, rb);
        uint32_t s2 = ChannelDistance(pal.colors[f.secondPixel], r, g, b);
        // The level grows with the first colour's error: distances 30 and 10 give 16 * 30 / 40 =
        // 12. An exact second colour would give 16, hence the cap. The divisor cannot be zero,
        // since s1 is above 7 here.
        mask = SolidDitherMask(static_cast<int>(std::min<uint32_t>(15, 16 * s1 / (s1 + s2))));
      }
    }
  }
  PackPattern<Bits>(f, mask);
}

constexpr PixelFormatOps kOps1{WritePalette<1>, ReadPalette<1>, FillPattern<1>, MakePalettePattern<1>};
constexpr PixelFormatOps kOps2{WritePalette<2>, ReadPalette<2>, FillPattern<2>, MakePalettePattern<2>};
constexpr PixelFormatOps kOps4{WritePalette<4>, ReadPalette<4>, FillPattern<4>, MakePalettePattern<4>};
constexpr PixelFormatOps kOps8{WritePalette<8>, ReadPalette<8>, FillPattern<8>, MakePalettePattern<8>};

}  // namespace

// Null means the format has no palette operations here, so callers must test the result before
// using it.
const PixelFormatOps* PaletteFormatOps(int format) {
  switch (format) {
    case kFormat1Bit:
      return &kOps1;
    case kFormat2Bit:
      return &kOps2;
    case kFormat4Bit:
      return &kOps4;
    case kFormat8Bit:
      return &kOps8;
    default:
      return nullptr;
  }
}

}  // namespace vimbo
