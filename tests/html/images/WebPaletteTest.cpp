// The web palette resource and its loading.
#include <gtest/gtest.h>

#include "html/WebPalette.h"

namespace html::test {
namespace {

TEST(WebPaletteTest, TheResourceFollowsThePaletteRule) {
  std::vector<uint8_t> data = WebPalette::StandardResource();
  ASSERT_EQ(data.size(), 1048u);
  EXPECT_EQ(std::string(data.begin(), data.begin() + 4), "RIFF");
  EXPECT_EQ(data[4] | data[5] << 8, 1040);
  EXPECT_EQ(std::string(data.begin() + 8, data.begin() + 16), "PAL data");
  EXPECT_EQ(data[16] | data[17] << 8, 1028);
  EXPECT_EQ(data[20] | data[21] << 8, 0x0300);
  EXPECT_EQ(data[22] | data[23] << 8, 256);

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
  std::vector<uint8_t> data = WebPalette::StandardResource();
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
