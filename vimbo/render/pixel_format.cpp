/*
 * Converts spans between split colours and the 16, 24 and 32-bit row layouts, and keeps the error
 * diffusion sums. FormatOps hands out one table of four functions per format; the rasterizer
 * fetches it when it attaches a target and then writes, reads and fills rows through it.
 * makePattern must have set a fill's firstPixel before fillSolid uses it. ErrorRows goes through
 * Ensure, NextRow for each new row, and Free at the end of a paint.
 */
#include "vimbo/render/pixel_format.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <utility>

#include "vimbo/core/player_memory.h"

namespace vimbo {
namespace {

constexpr uint8_t kDither16[16] = {7, 0, 5, 1, 2, 6, 4, 3, 4, 3, 7, 2, 0, 6, 1, 5};

inline uint32_t Blue(const SpanPixel& p) { return p.blueGreen & 0xFFFF; }
inline uint32_t Green(const SpanPixel& p) { return p.blueGreen >> 16; }
inline uint32_t Red(const SpanPixel& p) { return p.redAlpha & 0xFFFF; }
inline uint32_t Alpha(const SpanPixel& p) { return p.redAlpha >> 16; }
// Each channel must fit 16 bits, or it would run into the one packed above it.
inline SpanPixel Pixel(uint32_t b, uint32_t g, uint32_t r, uint32_t a) { return {b | (g << 16), r | (a << 16)}; }

// --- 5-5-5 and 5-6-5 ---

void Write555(PixelContext& ctx, uint8_t* row, int32_t x, int32_t count, int32_t y, const SpanPixel* c) {
  auto* out = reinterpret_cast<uint16_t*>(row) + ctx.xOffset + x;
  for (int32_t i = 0; i < count; ++i) {
    // The offset is 0 to 7, as large as the three bits dropped. A channel of 100 is 12 x 8 + 4, so
    // offsets 4 to 7 store 13 and the others 12; 255 + 7 would give 32, hence the cap at 31.
    uint32_t d = Dither16(x + i, y);
    uint32_t r = std::min<uint32_t>(31, (Red(c[i]) + d) >> 3);
    uint32_t g = std::min<uint32_t>(31, (Green(c[i]) + d) >> 3);
    uint32_t b = std::min<uint32_t>(31, (Blue(c[i]) + d) >> 3);
    out[i] = static_cast<uint16_t>(r << 10 | g << 5 | b);
  }
}

void Write565(PixelContext& ctx, uint8_t* row, int32_t x, int32_t count, int32_t y, const SpanPixel* c) {
  auto* out = reinterpret_cast<uint16_t*>(row) + ctx.xOffset + x;
  for (int32_t i = 0; i < count; ++i) {
    uint32_t d = Dither16(x + i, y);
    uint32_t r = std::min<uint32_t>(31, (Red(c[i]) + d) >> 3);
    // Green drops only two bits, so its offset is halved to 0 to 3; 255 + 3 would give 64, hence
    // the cap at 63.
    uint32_t g = std::min<uint32_t>(63, (Green(c[i]) + d / 2) >> 2);
    uint32_t b = std::min<uint32_t>(31, (Blue(c[i]) + d) >> 3);
    out[i] = static_cast<uint16_t>(r << 11 | g << 5 | b);
  }
}

void Read555(const PixelContext& ctx, const uint8_t* row, int32_t x, int32_t count, SpanPixel* out) {
  auto* in = reinterpret_cast<const uint16_t*>(row) + ctx.xOffset + x;
  for (int32_t i = 0; i < count; ++i) {
    uint32_t v = in[i];
    out[i] = Pixel(Expand5(v & 31), Expand5((v >> 5) & 31), Expand5((v >> 10) & 31), 255);
  }
}

void Read565(const PixelContext& ctx, const uint8_t* row, int32_t x, int32_t count, SpanPixel* out) {
  auto* in = reinterpret_cast<const uint16_t*>(row) + ctx.xOffset + x;
  for (int32_t i = 0; i < count; ++i) {
    uint32_t v = in[i];
    out[i] = Pixel(Expand5(v & 31), Expand6((v >> 5) & 63), Expand5((v >> 11) & 31), 255);
  }
}

// x1 may lie beyond one row: PaintBackground fills a whole unpadded frame with a single call, so
// the end must not be clamped to the context's width.
void Fill16(const PixelContext& ctx, uint8_t* row, int32_t x0, int32_t x1, int32_t, const RasterFill& fill) {
  auto* out = reinterpret_cast<uint16_t*>(row);
  std::fill(out + ctx.xOffset + x0, out + ctx.xOffset + x1, static_cast<uint16_t>(fill.firstPixel));
}

// Solids are truncated without the dither, so one pixel value serves every position: red 255,
// green 128, blue 0 gives 0x7E00.
void Pattern555(const PixelContext&, RasterFill& f) {
  f.firstPixel = f.secondPixel = (f.color.red >> 3) << 10 | (f.color.green >> 3) << 5 | (f.color.blue >> 3);
}

void Pattern565(const PixelContext&, RasterFill& f) {
  f.firstPixel = f.secondPixel = (f.color.red >> 3) << 11 | (f.color.green >> 2) << 5 | (f.color.blue >> 3);
}

// --- 24 bits ---

void Write24(PixelContext& ctx, uint8_t* row, int32_t x, int32_t count, int32_t, const SpanPixel* c) {
  // The pixel position is widened before the multiplication, so three times a large position
  // cannot overflow 32 bits.
  uint8_t* out = row + 3 * (static_cast<int64_t>(x) + ctx.xOffset);
  for (int32_t i = 0; i < count; ++i, out += 3) {
    out[0] = static_cast<uint8_t>(Blue(c[i]));
    out[1] = static_cast<uint8_t>(Green(c[i]));
    out[2] = static_cast<uint8_t>(Red(c[i]));
  }
}

void Read24(const PixelContext& ctx, const uint8_t* row, int32_t x, int32_t count, SpanPixel* out) {
  const uint8_t* in = row + 3 * (static_cast<int64_t>(x) + ctx.xOffset);
  for (int32_t i = 0; i < count; ++i, in += 3) out[i] = Pixel(in[0], in[1], in[2], 255);
}

void Fill24(const PixelContext& ctx, uint8_t* row, int32_t x0, int32_t x1, int32_t, const RasterFill& fill) {
  uint8_t b = fill.firstPixel & 0xFF, g = (fill.firstPixel >> 8) & 0xFF, r = (fill.firstPixel >> 16) & 0xFF;
  uint8_t* out = row + 3 * (static_cast<int64_t>(x0) + ctx.xOffset);
  for (int32_t x = x0; x < x1; ++x, out += 3) {
    out[0] = b;
    out[1] = g;
    out[2] = r;
  }
}

void Pattern24(const PixelContext&, RasterFill& f) {
  f.firstPixel = f.secondPixel = uint32_t{f.color.red} << 16 | uint32_t{f.color.green} << 8 | f.color.blue;
}

// --- 32 bits ---

void Write32(PixelContext& ctx, uint8_t* row, int32_t x, int32_t count, int32_t, const SpanPixel* c) {
  auto* out = reinterpret_cast<uint32_t*>(row) + ctx.xOffset + x;
  // The channels are neither capped nor masked here, so they must already be at most 255; a blue
  // of 256 would set green's lowest bit.
  for (int32_t i = 0; i < count; ++i) out[i] = Alpha(c[i]) << 24 | Red(c[i]) << 16 | Green(c[i]) << 8 | Blue(c[i]);
}

void Read32(const PixelContext& ctx, const uint8_t* row, int32_t x, int32_t count, SpanPixel* out) {
  auto* in = reinterpret_cast<const uint32_t*>(row) + ctx.xOffset + x;
  for (int32_t i = 0; i < count; ++i) {
    uint32_t v = in[i];
    out[i] = Pixel(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF, v >> 24);
  }
}

// The C library's wide fill stores whole vector registers, as its byte fill
// does; a plain loop here ran at a fifth of that.
static_assert(sizeof(wchar_t) == sizeof(uint32_t));

void Fill32(const PixelContext& ctx, uint8_t* row, int32_t x0, int32_t x1, int32_t, const RasterFill& fill) {
  // A negative length converted to size_t would become a huge count, so empty and reversed spans
  // stop here.
  if (x1 <= x0) return;
  auto* out = reinterpret_cast<uint32_t*>(row) + ctx.xOffset + x0;
  std::wmemset(reinterpret_cast<wchar_t*>(out), static_cast<wchar_t>(fill.firstPixel), static_cast<size_t>(x1 - x0));
}

void Pattern32(const PixelContext&, RasterFill& f) {
  f.firstPixel = f.secondPixel = uint32_t{f.color.alpha} << 24 | uint32_t{f.color.red} << 16 |
                                 uint32_t{f.color.green} << 8 | f.color.blue;
}

constexpr PixelFormatOps kOps555{Write555, Read555, Fill16, Pattern555};
constexpr PixelFormatOps kOps565{Write565, Read565, Fill16, Pattern565};
constexpr PixelFormatOps kOps24{Write24, Read24, Fill24, Pattern24};
constexpr PixelFormatOps kOps32{Write32, Read32, Fill32, Pattern32};

}  // namespace

// An unknown format gives 0 bits, which makes FormatStride return 0 as well.
int BitsPerPixel(int format) {
  static constexpr int kBits[8] = {1, 2, 4, 8, 16, 16, 24, 32};
  return format >= 0 && format < 8 ? kBits[format] : 0;
}

// Rounds a row up to whole 4-byte units: 5 pixels of 24 bits are 120 bits, 151 >> 3 is 18, and the
// mask leaves 16. The 64-bit product keeps wide rows from overflowing.
int32_t FormatStride(int format, int32_t width) {
  return static_cast<int32_t>(((int64_t{BitsPerPixel(format)} * width + 31) >> 3) & ~int64_t{3});
}

// The masks also wrap negative positions into the matrix, so x = -1 uses column 3.
uint8_t Dither16(int32_t x, int32_t y) { return kDither16[(y & 3) * 4 + (x & 3)]; }

const PixelFormatOps* FormatOps(int format) {
  switch (format) {
    case kFormat555:
      return &kOps555;
    case kFormat565:
      return &kOps565;
    case kFormat24:
      return &kOps24;
    case kFormat32:
      return &kOps32;
    default:
      // Unknown numbers come here along with the palette formats; a null result makes Attach
      // refuse the target.
      return PaletteFormatOps(format);
  }
}

bool ErrorRows::Ensure(int32_t pixels) {
  // MapToPalette calls this for each span, so rows that are large enough must keep their sums;
  // clearing them here would lose the error carried along the row.
  if (current_ && pixels <= pixels_) return true;
  Free();
  // The two extra pixels are the slots at -1 and at `pixels`, which take the error pushed past
  // either end. For 100 pixels that makes 306 sums, and Current(100) starts at 303.
  size_t words = 3 * (static_cast<size_t>(pixels) + 2);
  current_ = static_cast<int32_t*>(PlayerAlloc(words * sizeof(int32_t)));
  next_ = static_cast<int32_t*>(PlayerAlloc(words * sizeof(int32_t)));
  // Both rows exist or neither does, so Ready and NextRow need to test only current_.
  if (!current_ || !next_) {
    Free();
    return false;
  }
  pixels_ = pixels;
  std::fill(current_, current_ + words, 0);
  std::fill(next_, next_ + words, 0);
  return true;
}

// Does nothing until Ensure has made the rows, so it can be called for every row whatever the
// mapping.
void ErrorRows::NextRow() {
  if (!current_) return;
  // The swap turns the errors gathered for the row below into the current ones; only the other row
  // is cleared, or its old sums would be counted twice.
  std::swap(current_, next_);
  std::fill(next_, next_ + 3 * (static_cast<size_t>(pixels_) + 2), 0);
}

// Resetting the pointers and the size makes the next Ensure allocate cleared rows, so no error
// carries over into another paint.
void ErrorRows::Free() {
  PlayerFree(current_);
  PlayerFree(next_);
  current_ = next_ = nullptr;
  pixels_ = 0;
}

}  // namespace vimbo
