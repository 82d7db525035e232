// Bitmap sampling on a fill set up by hand: repeated positions brought into
// the bitmap by a floored remainder, mirrored (negative) steps that land on
// the bitmap's size, 90-degree turns (a step of 0), indices beyond the
// table, and bitmaps of one pixel sampled bilinearly.
#include <gtest/gtest.h>

#include "vimbo/core/bitmap.h"
#include "vimbo/render/bitmap_fill.h"
#include "vimbo/render/bitmap_samplers.h"

namespace vimbo::test {
namespace {

struct Sampled {
  explicit Sampled(int width, int height, int format = kBitmap32) {
    bitmap.Create(format, width, height, nullptr);
    fill.kind = kFillBitmap;
    fill.style = 0x40;
    fill.bits = BitmapStateOf(bitmap);
    fill.bits.sampler = NearestSampler(format);
  }
  ~Sampled() { bitmap.Destroy(); }
  // Pixel (x, y) holds the colour x | y << 8 (alpha 255).
  void Number() {
    for (int y = 0; y < bitmap.height; ++y)
      for (int x = 0; x < bitmap.width; ++x) reinterpret_cast<uint32_t*>(bitmap.pixels + y * bitmap.rowBytes)[x] = 0xFF000000u | y << 8 | x;
  }
  std::vector<uint32_t> Row(int32_t x0, int32_t count, int32_t y) {
    std::vector<SpanPixel> out(count);
    SampleBitmapSpan(fill, x0, count, y, out.data());
    std::vector<uint32_t> colours;
    for (const SpanPixel& p : out) colours.push_back((p.redAlpha & 0xFF) << 16 | (p.blueGreen >> 16) << 8 | (p.blueGreen & 0xFF));
    return colours;
  }
  Bitmap bitmap;
  RasterFill fill;
};

TEST(BitmapSampling, RepeatedBitmapsWrapByAFlooredRemainder) {
  Sampled s(4, 2);
  s.Number();
  // Device pixel x samples bitmap column x - 6 (a bitmap placed 6 pixels right).
  s.fill.sampling = {0x10000, 0, 0, 0x10000, -6 << 16, 0};
  // x = 0 is column -6, which repeats as column 2.
  EXPECT_EQ(s.Row(0, 8, 1), (std::vector<uint32_t>{0x102, 0x103, 0x100, 0x101, 0x102, 0x103, 0x100, 0x101}));
}

TEST(BitmapSampling, MirroredStepsThatLandOnTheSizeSampleColumnZero) {
  Sampled s(4, 1);
  s.Number();
  // x' = 4 - x: pixel centres at 3.5, 2.5, ... and a span of 9 passes the
  // repetition boundary where the position is the bitmap's size exactly.
  s.fill.sampling = {-0x10000, 0, 0, 0x10000, 4 << 16, 0};
  EXPECT_EQ(s.Row(0, 9, 0), (std::vector<uint32_t>{3, 2, 1, 0, 3, 2, 1, 0, 3}));
  // Stepping from exactly the size: the centre of pixel x = 0 at 4.0 - 0.5,
  // with the translation chosen so that a start lands on 4.0 itself.
  s.fill.sampling = {-0x10000, 0, 0, 0x10000, (4 << 16) + 0x8000, 0};
  EXPECT_EQ(s.Row(0, 6, 0), (std::vector<uint32_t>{0, 3, 2, 1, 0, 3}));
}

TEST(BitmapSampling, TurnedByNinetyDegreesAColumnStaysPut) {
  Sampled s(3, 5);
  s.Number();
  // A step of 0 along x: every pixel of a row samples column 1, rows down the span.
  s.fill.sampling = {0, 0x10000, 0x10000, 0, 0, 0};
  EXPECT_EQ(s.Row(0, 7, 1), (std::vector<uint32_t>{0x001, 0x101, 0x201, 0x301, 0x401, 0x001, 0x101}));
}

TEST(BitmapSampling, ClippedBitmapsRepeatTheirEdgesOutward) {
  Sampled s(4, 1);
  s.Number();
  s.fill.style = 0x41;
  s.fill.bits.clipped = true;
  s.fill.sampling = {0x10000, 0, 0, 0x10000, -2 << 16, 0};
  EXPECT_EQ(s.Row(0, 9, 0), (std::vector<uint32_t>{0, 0, 0, 1, 2, 3, 3, 3, 3}));
}

TEST(BitmapSampling, IndicesBeyondTheTableTakeItsLastEntry) {
  uint32_t table[3] = {2, 0xFF112233, 0xFF445566};
  Sampled s(4, 1, kBitmap8Bit);
  s.bitmap.Create(kBitmap8Bit, 4, 1, table);
  s.fill.bits = BitmapStateOf(s.bitmap);
  s.fill.bits.sampler = NearestSampler(kBitmap8Bit);
  const uint8_t indices[4] = {0, 1, 7, 255};
  std::copy(indices, indices + 4, s.bitmap.pixels);
  s.fill.sampling = {0x10000, 0, 0, 0x10000, 0, 0};
  EXPECT_EQ(s.Row(0, 4, 0), (std::vector<uint32_t>{0x112233, 0x445566, 0x445566, 0x445566}));
}

TEST(BitmapSampling, OnePixelBitmapsSmoothToTheirOneColour) {
  Sampled s(1, 1);
  s.Number();
  reinterpret_cast<uint32_t*>(s.bitmap.pixels)[0] = 0xFF336699;
  s.fill.bits.smoothing = true;
  s.fill.bits.sampler = ClampedSampler(true);
  s.fill.sampling = {0x4000, 0, 0, 0x4000, -0x12345, 0x777};  // scaled up four times
  for (bool clipped : {false, true}) {
    s.fill.bits.clipped = clipped;
    EXPECT_EQ(s.Row(-3, 12, 2), std::vector<uint32_t>(12, 0x336699)) << clipped;
  }
}

}  // namespace
}  // namespace vimbo::test

namespace vimbo::test {
namespace {

TEST(BitmapSampling, SmoothingOverARepeatedBitmapsEdgeBlendsWithItsFirstColumn) {
  Sampled s(4, 1);
  const uint32_t colours[4] = {0xFF0000C8, 0xFF000000, 0xFF000000, 0xFF000000};
  std::copy(colours, colours + 4, reinterpret_cast<uint32_t*>(s.bitmap.pixels));
  s.fill.bits.smoothing = true;
  s.fill.bits.sampler = BilinearSampler(kBitmap32, false);
  // 1:1 shifted by half a pixel: device pixel 3's centre falls between bitmap
  // columns 3 and 0 of the next repetition, half of each.
  s.fill.sampling = {0x10000, 0, 0, 0x10000, 0x8000, 0};
  std::vector<uint32_t> row = s.Row(0, 5, 0);
  EXPECT_EQ(row[3] & 0xFF, 100u);   // half of column 0's blue 200
  EXPECT_EQ(row[0] & 0xFF, 100u);   // column 0 with column 1
  EXPECT_EQ(row[1] & 0xFF, 0u);
  EXPECT_EQ(row[4] & 0xFF, 100u);
}

}  // namespace
}  // namespace vimbo::test
