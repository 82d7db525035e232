// The 16- and 24-bit formats against the 32-bit output, and the 16-bit
// writers and readers against values worked out by hand from their rules.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/vimbo_render/render_fixture.h"
#include "vimbo/render/pixel_format.h"

namespace vimbo::test {
namespace {

struct FormatCase {
  int format;
  // Per channel (red, green, blue): the 16-bit value read back minus the
  // 32-bit one stays in [low, high]: truncation gives 0..7 below a 5-bit step
  // (8k+7 read back), the ordered dither adds up to 7 (3 for 6-bit green).
  int low[3], high[3];
};

TEST(PixelFormats, TrueColourFormatsMatchThe32BitOutput) {
  const char* movies[] = {"linear_gradient", "radial_gradient", "alpha", "color_transforms", "wide_lines", "text"};
  const FormatCase cases[] = {
      {kFormat24, {0, 0, 0}, {0, 0, 0}},
      {kFormat565, {-7, -3, -7}, {14, 6, 14}},
      {kFormat555, {-7, -7, -7}, {14, 14, 14}},
  };
  for (const char* name : movies) {
    DescribedMovie movie = Describe(ReadText(std::string(VIMBO_RENDER_MOVIES_DIR) + "/" + name + ".movie"));
    std::vector<uint32_t> base = RenderFrame(movie.bytes, 0, 320, 240, kFormat32);
    for (const FormatCase& c : cases) {
      std::vector<uint32_t> other = RenderFrame(movie.bytes, 0, 320, 240, c.format);
      ASSERT_EQ(other.size(), base.size());
      int outside = 0;
      for (size_t i = 0; i < base.size(); ++i)
        for (int ch = 0; ch < 3; ++ch) {
          int shift = 16 - 8 * ch;
          int d = int((other[i] >> shift) & 0xFF) - int((base[i] >> shift) & 0xFF);
          outside += d < c.low[ch] || d > c.high[ch];
        }
      EXPECT_EQ(outside, 0) << name << " in format " << c.format;
    }
  }
}

TEST(PixelFormats, SixteenBitWritersDitherAndReadBack) {
  struct Pixel {
    int32_t x, y;
    uint32_t red, green, blue;
    uint16_t p555, p565;
  };
  // Dither 7 at (0, 0), 0 at (1, 0), 2 at (0, 1): 125 + 7 = 132 -> 16; 125 -> 15;
  // 250 + 7 -> 31 (limited); green 565: (125 + 3) >> 2 = 32, (125 + 0) >> 2 = 31.
  const Pixel pixels[] = {
      {0, 0, 125, 125, 125, uint16_t(16 << 10 | 16 << 5 | 16), uint16_t(16 << 11 | 32 << 5 | 16)},
      {1, 0, 125, 125, 125, uint16_t(15 << 10 | 15 << 5 | 15), uint16_t(15 << 11 | 31 << 5 | 15)},
      {0, 1, 255, 0, 6, uint16_t(31 << 10 | 0 << 5 | 1), uint16_t(31 << 11 | 0 << 5 | 1)},
  };
  PixelContext context;
  for (const Pixel& p : pixels) {
    SpanPixel colour{p.blue | p.green << 16, p.red | 255u << 16};
    uint16_t row[4] = {};
    FormatOps(kFormat555)->writeSpan(context, reinterpret_cast<uint8_t*>(row), p.x, 1, p.y, &colour);
    EXPECT_EQ(row[p.x], p.p555) << p.x << "," << p.y;
    FormatOps(kFormat565)->writeSpan(context, reinterpret_cast<uint8_t*>(row), p.x, 1, p.y, &colour);
    EXPECT_EQ(row[p.x], p.p565) << p.x << "," << p.y;
  }
  // 5-5-5 reads back 0 as 0 and 31 as 255.
  uint16_t stored[2] = {0, 0x7FFF};
  SpanPixel back[2];
  FormatOps(kFormat555)->readSpan(context, reinterpret_cast<const uint8_t*>(stored), 0, 2, back);
  EXPECT_EQ(back[0].blueGreen, 0u);
  EXPECT_EQ(back[1].blueGreen, 255u | 255u << 16);
  EXPECT_EQ(back[1].redAlpha, 255u | 255u << 16);
}

}  // namespace
}  // namespace vimbo::test
