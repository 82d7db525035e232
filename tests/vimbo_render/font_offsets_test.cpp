// DefineFont2 with wide offsets (flag 0x08): its offset table holds 32-bit
// entries. The text movie's font is written both ways; both draw the same
// glyphs.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/vimbo_render/render_fixture.h"
#include "vimbo/render/pixel_format.h"

namespace vimbo::test {
namespace {

using Bytes = std::vector<uint8_t>;

uint32_t Get(const Bytes& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= uint32_t{b[at + i]} << (8 * i);
  return v;
}
void Put(Bytes& b, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The same DefineFont2 body with its offset table widened to 32 bits.
Bytes WidenFont2(const Bytes& body) {
  size_t nameLength = body[4];
  size_t countAt = 5 + nameLength, table = countAt + 2;
  uint32_t glyphs = Get(body, countAt, 2);
  Bytes wide(body.begin(), body.begin() + static_cast<long>(table));
  wide[2] |= 0x08;
  // Every offset (and the code table's after them) counts from the table,
  // which grows by two bytes an entry.
  for (uint32_t i = 0; i <= glyphs; ++i) Put(wide, Get(body, table + 2 * i, 2) + 2 * (glyphs + 1), 4);
  wide.insert(wide.end(), body.begin() + static_cast<long>(table + 2 * (glyphs + 1)), body.end());
  return wide;
}

// The movie with every DefineFont2 tag passed through WidenFont2.
Bytes WithWideFonts(const Bytes& movie) {
  size_t rectBits = 5 + 4 * (movie[8] >> 3);
  size_t at = 8 + (rectBits + 7) / 8 + 4;
  Bytes out(movie.begin(), movie.begin() + static_cast<long>(at));
  while (at + 2 <= movie.size()) {
    uint32_t head = Get(movie, at, 2), code = head >> 6, length = head & 0x3F;
    at += 2;
    if (length == 0x3F) {
      length = Get(movie, at, 4);
      at += 4;
    }
    Bytes body(movie.begin() + static_cast<long>(at), movie.begin() + static_cast<long>(at + length));
    at += length;
    if (code == 48) body = WidenFont2(body);
    Put(out, code << 6 | 0x3F, 2);
    Put(out, static_cast<uint32_t>(body.size()), 4);
    out.insert(out.end(), body.begin(), body.end());
  }
  Bytes length;
  Put(length, static_cast<uint32_t>(out.size()), 4);
  std::copy(length.begin(), length.end(), out.begin() + 4);
  return out;
}

TEST(FontOffsets, WideOffsetsDrawTheSameGlyphsAsNarrowOnes) {
  std::string text = ReadText(std::string(VIMBO_RENDER_MOVIES_DIR) + "/text.movie");
  text.replace(text.find("definefont 10"), 13, "definefont 10 v2");
  DescribedMovie movie = Describe(text);
  std::vector<uint32_t> narrow = RenderFrame(movie.bytes, 0, 320, 240, kFormat32);
  std::vector<uint32_t> wide = RenderFrame(WithWideFonts(movie.bytes), 0, 320, 240, kFormat32);
  int inked = 0;
  for (uint32_t p : narrow) inked += (p & 0xFFFFFF) != 0xFFFFFF;
  EXPECT_GT(inked, 2000);  // the glyphs are there
  EXPECT_EQ(wide, narrow);
}

}  // namespace
}  // namespace vimbo::test
