// Loading the web palette from the bytes of its resource: a RIFF palette file
// of 1048 bytes, made here from the palette's rule.
#include <gtest/gtest.h>

#include <vector>

#include "html/WebPalette.h"

namespace html::test {
namespace {

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Entry i below 216: red 255 - 51 (i / 36), green 255 - 51 ((i / 6) mod 6),
// blue 255 - 51 (i mod 6); entries 216 to 255 black.
std::vector<uint8_t> RuleResource() {
  std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
  PutU32(out, 1040);
  out.insert(out.end(), {'P', 'A', 'L', ' ', 'd', 'a', 't', 'a'});
  PutU32(out, 1028);
  out.insert(out.end(), {0x00, 0x03, 0x00, 0x01});  // version 0x0300, 256 entries
  for (int i = 0; i < 256; ++i) {
    const bool cube = i < 216;
    out.insert(out.end(), {static_cast<uint8_t>(cube ? 255 - 51 * (i / 36) : 0),
                           static_cast<uint8_t>(cube ? 255 - 51 * (i / 6 % 6) : 0),
                           static_cast<uint8_t>(cube ? 255 - 51 * (i % 6) : 0), 0});
  }
  return out;
}

TEST(WebPaletteTest, TheEntriesComeFromOffset24) {
  std::vector<uint8_t> data = RuleResource();
  ASSERT_EQ(data.size(), 1048u);
  WebPalette palette;
  ASSERT_TRUE(palette.Load(data.data(), data.size()));
  plat::PALETTEENTRY e[256];
  ASSERT_EQ(plat::getPaletteEntries(palette.Handle(), 0, 256, e), 256u);
  auto rgb = [&](int i) { return std::vector<int>{e[i].peRed, e[i].peGreen, e[i].peBlue}; };
  EXPECT_EQ(rgb(0), (std::vector<int>{255, 255, 255}));
  EXPECT_EQ(rgb(1), (std::vector<int>{255, 255, 204}));
  EXPECT_EQ(rgb(36), (std::vector<int>{204, 255, 255}));
  EXPECT_EQ(rgb(215), (std::vector<int>{0, 0, 0}));
  for (int i = 216; i < 256; ++i) EXPECT_EQ(rgb(i), (std::vector<int>{0, 0, 0})) << i;
}

TEST(WebPaletteTest, AnyOtherSizeIsRefusedAndLeavesNoPalette) {
  std::vector<uint8_t> data = RuleResource();
  WebPalette palette;
  ASSERT_TRUE(palette.Load(data.data(), data.size()));
  for (size_t size : {size_t{0}, size_t{1047}, size_t{1049}}) {
    std::vector<uint8_t> other(data);
    other.resize(size);
    EXPECT_FALSE(palette.Load(other.data(), other.size())) << size;
    EXPECT_EQ(palette.Handle(), nullptr);
  }
}

}  // namespace
}  // namespace html::test
