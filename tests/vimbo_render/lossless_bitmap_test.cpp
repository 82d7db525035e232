// Lossless bitmaps decoded from hand-made bodies: the colour table, the byte
// orders of 15- and 32-bit pixels, premultiplied colours kept within their
// alpha, indices beyond their table, short streams and sizes that must not
// be allocated; and bitmap characters decoded once within a movie's bound.
#include <gtest/gtest.h>
#include <zlib.h>

#include "tests/vimbo_render/render_fixture.h"
#include "vimbo/core/bitmap.h"
#include "vimbo/core/movie_player.h"
#include "vimbo/render/bitmap_decoder.h"

namespace vimbo::test {
namespace {

// format, width, height, [colour count - 1], then the zlib stream of `raw`.
std::vector<uint8_t> Body(int format, int width, int height, int colours, const std::vector<uint8_t>& raw,
                          size_t keep = SIZE_MAX) {
  std::vector<uint8_t> body{uint8_t(format), uint8_t(width), uint8_t(width >> 8), uint8_t(height), uint8_t(height >> 8)};
  if (format <= 3) body.push_back(uint8_t(colours - 1));
  uLongf size = compressBound(uLong(raw.size()));
  std::vector<uint8_t> packed(size);
  compress(packed.data(), &size, raw.data(), uLong(raw.size()));
  body.insert(body.end(), packed.begin(), packed.begin() + long(std::min<size_t>(size, keep)));
  return body;
}

MovieSpan Span(const std::vector<uint8_t>& v) { return {v.data(), int32_t(v.size())}; }

uint32_t Pixel32(const Bitmap& b, int x, int y) { return reinterpret_cast<const uint32_t*>(b.pixels + y * b.rowBytes)[x]; }

TEST(LosslessBitmaps, ColourMappedWithATwoEntryTable) {
  // Two colours (red, blue), a 3 x 2 picture in rows padded to 4 bytes.
  std::vector<uint8_t> raw = {255, 0, 0, 0, 0, 255, 0, 1, 0, 0, 1, 1, 0, 0};
  Bitmap b;
  ASSERT_TRUE(DecodeLosslessBitmap(Span(Body(3, 3, 2, 2, raw)), false, kMaxBitmapPixels, b));
  EXPECT_EQ(b.format, kBitmap8Bit);
  EXPECT_EQ(b.rowBytes, 4);
  ASSERT_EQ(b.ColorCount(), 2);
  EXPECT_EQ(b.Colors()[0], 0xFFFF0000u);
  EXPECT_EQ(b.Colors()[1], 0xFF0000FFu);
  EXPECT_FALSE(b.hasAlpha);
  EXPECT_EQ(b.pixels[1], 1);
  EXPECT_EQ(b.pixels[4 + 1], 1);
  b.Destroy();
}

TEST(LosslessBitmaps, WithAlphaColoursStayWithinTheirAlpha) {
  // Lossless2 table entry: red 200 over alpha 100 is lowered to 100.
  std::vector<uint8_t> raw = {200, 50, 100, 100, 0, 0, 0, 0};
  Bitmap b;
  ASSERT_TRUE(DecodeLosslessBitmap(Span(Body(3, 1, 1, 1, raw)), true, kMaxBitmapPixels, b));
  EXPECT_EQ(b.Colors()[0], 100u << 24 | 100u << 16 | 50u << 8 | 100u);
  EXPECT_TRUE(b.hasAlpha);
  b.Destroy();
  // 32-bit pixels are alpha, red, green, blue; without alpha the first byte is padding.
  std::vector<uint8_t> argb = {128, 255, 10, 20, 7, 1, 2, 3};
  ASSERT_TRUE(DecodeLosslessBitmap(Span(Body(5, 2, 1, 0, argb)), true, kMaxBitmapPixels, b));
  EXPECT_EQ(Pixel32(b, 0, 0), 128u << 24 | 128u << 16 | 10u << 8 | 20u);
  EXPECT_EQ(Pixel32(b, 1, 0), 7u << 24 | 1u << 16 | 2u << 8 | 3u);
  b.Destroy();
  ASSERT_TRUE(DecodeLosslessBitmap(Span(Body(5, 2, 1, 0, argb)), false, kMaxBitmapPixels, b));
  EXPECT_EQ(Pixel32(b, 0, 0), 0xFFFF0A14u);
  EXPECT_EQ(Pixel32(b, 1, 0), 0xFF010203u);
  b.Destroy();
}

TEST(LosslessBitmaps, FifteenBitPixelsComeInTheFrameBuffersByteOrder) {
  // Big-endian 0RRRRRGG GGGBBBBB words, rows padded to 4 bytes.
  std::vector<uint8_t> raw = {0x7C, 0x00, 0x03, 0xE0, 0x00, 0x1F, 0, 0};
  Bitmap b;
  ASSERT_TRUE(DecodeLosslessBitmap(Span(Body(4, 3, 1, 0, raw)), false, kMaxBitmapPixels, b));
  auto* words = reinterpret_cast<const uint16_t*>(b.pixels);
  EXPECT_EQ(words[0], 0x7C00);
  EXPECT_EQ(words[1], 0x03E0);
  EXPECT_EQ(words[2], 0x001F);
  b.Destroy();
}

TEST(LosslessBitmaps, ShortStreamsAndBadSizesAreHarmless) {
  Bitmap b;
  // A stream cut short: the picture exists, its missing rest is zero.
  std::vector<uint8_t> raw(64 * 64 * 4);
  for (size_t i = 0; i < raw.size(); ++i) raw[i] = uint8_t(i * 7 % 251 | 1);
  ASSERT_TRUE(DecodeLosslessBitmap(Span(Body(5, 64, 64, 0, raw, 100)), true, kMaxBitmapPixels, b));
  EXPECT_EQ(Pixel32(b, 63, 63), 0u);
  b.Destroy();
  // 65535 x 65535 overflows 32 bits: refused before any allocation.
  EXPECT_FALSE(DecodeLosslessBitmap(Span(Body(5, 65535, 65535, 0, {1, 2, 3, 4})), false, INT64_MAX, b));
  // No pixels at all, an unknown format, a table without a single colour.
  EXPECT_FALSE(DecodeLosslessBitmap(Span(Body(5, 0, 10, 0, {})), false, kMaxBitmapPixels, b));
  EXPECT_FALSE(DecodeLosslessBitmap(Span(Body(6, 4, 4, 0, raw)), false, kMaxBitmapPixels, b));
  EXPECT_FALSE(DecodeLosslessBitmap(Span(Body(3, 4, 4, 1, {}, 0)), false, kMaxBitmapPixels, b));
  // A bound of the caller's (what the movie may still decode).
  EXPECT_FALSE(DecodeLosslessBitmap(Span(Body(5, 64, 64, 0, raw)), false, 64 * 63, b));
  EXPECT_FALSE(b.HasPixels());
  // Bitmap::Create itself refuses sizes beyond its bound.
  EXPECT_FALSE(b.Create(kBitmap32, 8192, 8192, nullptr));
}

}  // namespace
}  // namespace vimbo::test

namespace vimbo::test {
namespace {

TEST(BitmapCharacters, DecodedOnceAndCountedAgainstTheMoviesBound) {
  DescribedMovie movie = Describe(
      "movie rect=0,3200,0,2400\nbitmap 5 format=5 size=20,10 pattern=ramp\nbitmap 6 format=5 size=20,10 pattern=ramp\n"
      "show\nend\n");
  tools::HeadlessMovie run(movie.bytes, 160, 120);
  std::string error;
  ASSERT_TRUE(run.Start(error)) << error;
  MoviePlayer& m = run.player();
  CharacterEntry* five = m.FindCharacter(5);
  CharacterEntry* six = m.FindCharacter(6);
  ASSERT_TRUE(five && six);
  DecodeBitmap(m, *five);
  ASSERT_TRUE(five->bitmap.HasPixels());
  EXPECT_EQ(m.bitmapPixels, 200);
  m.FreeCharacter(5);
  EXPECT_EQ(m.bitmapPixels, 0);
  // A movie whose bitmaps already hold nearly all it may decode gets no more,
  // and a bitmap that failed is not tried again.
  m.bitmapPixels = kMaxMoviePixels - 100;
  DecodeBitmap(m, *six);
  EXPECT_FALSE(six->bitmap.HasPixels());
  m.bitmapPixels = 0;
  DecodeBitmap(m, *six);
  EXPECT_FALSE(six->bitmap.HasPixels());
}

}  // namespace
}  // namespace vimbo::test
