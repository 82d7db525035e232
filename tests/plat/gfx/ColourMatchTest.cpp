// Solid colours on 8-bit surfaces map to the nearest table entry: exact match
// first (lowest index), lowest index on ties, black to index 0, no dithering.
#include <gtest/gtest.h>

#include "DibFixture.h"

namespace plat {
namespace {

using test::Dib;

// Takes each COLORREF apart, with red in the low byte and blue in the third, and stores it as an
// RGBQUAD, whose bytes run blue, green, red. 0x302010 becomes blue 0x30, green 0x20, red 0x10, so
// the table literals and the brush literals in the cases can be compared as written.
std::vector<RGBQUAD> tableOf(std::initializer_list<COLORREF> colours) {
  std::vector<RGBQUAD> t;
  for (COLORREF c : colours) t.push_back(RGBQUAD{getBValue(c), getGValue(c), getRValue(c), 0});
  return t;
}

struct MatchCase {
  const char* what;
  std::vector<RGBQUAD> table;
  COLORREF colour;
  int index;
};

class NearestColour : public ::testing::TestWithParam<MatchCase> {};

TEST_P(NearestColour, FillUsesTheEntry) {
  const MatchCase& c = GetParam();
  Dib dib(8, 2, 8, false, c.table);
  // No case expects index 0xEE (238), so a fill that writes nothing, or misses a pixel, fails
  // instead of matching by chance.
  dib.fill8(0xEE);
  HBRUSH brush = createSolidBrush(c.colour);
  RECT r{0, 0, 8, 2};
  fillRect(dib.dc, &r, brush);
  deleteObject(brush);
  // One index everywhere: no dithering.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(dib.at8(x, y), c.index) << c.what << " at " << x << "," << y;
}

// In "tie", red 0x20 lies 0x10 away from both 0x10 and 0x30, so index 1 wins over 2. In
// "palette-relative form" the high byte 0x02 is a marker and not part of the colour, leaving pure
// blue, entry 2. In "black with no black entry" entry 1 is nearer to black than entry 0, yet 0 is
// expected: black does not go through the nearest search.
INSTANTIATE_TEST_SUITE_P(
    Cases, NearestColour,
    ::testing::Values(
        MatchCase{"exact", tableOf({0x000000, 0x102030, 0x302010}), 0x302010, 2},
        MatchCase{"exact beats an earlier near one", tableOf({0x000000, 0x302011, 0x302010}), 0x302010, 2},
        MatchCase{"duplicate entries: lowest index", tableOf({0x000000, 0x00FF00, 0x00FF00}), 0x00FF00, 1},
        MatchCase{"nearest", tableOf({0x000000, 0xFFFFFF, 0x808080}), 0x707070, 2},
        MatchCase{"tie: lowest index", tableOf({0x000000, 0x000010, 0x000030}), 0x000020, 1},
        MatchCase{"palette-relative form", tableOf({0x000000, 0x0000FF, 0xFF0000}), 0x02FF0000, 2},
        MatchCase{"black with no black entry goes to 0", tableOf({0x010101, 0x000001}), 0x000000, 0},
        MatchCase{"black found later still exact", tableOf({0x808080, 0x000000}), 0x000000, 1},
        MatchCase{"white on the game table", test::gameTable(), 0xFFFFFF, 255},
        MatchCase{"black on the game table", test::gameTable(), 0x000000, 0}));

TEST(NearestColour, PaletteIndexFormTakesTheSelectedPaletteEntry) {
  LOGPALETTE lp;
  lp.palNumEntries = 3;
  lp.palPalEntry[0] = PALETTEENTRY{0, 0, 0, 0};
  // PALETTEENTRY starts with red, unlike RGBQUAD, and a 32-bit pixel reads as 0x00RRGGBB, so this
  // entry comes back as 0x123456.
  lp.palPalEntry[1] = PALETTEENTRY{0x12, 0x34, 0x56, 0};
  lp.palPalEntry[2] = PALETTEENTRY{0xFF, 0, 0, 0};
  HPALETTE pal = createPalette(&lp);
  Dib dib(2, 1, 32);
  selectPalette(dib.dc, pal, 0);
  setPixel(dib.dc, 0, 0, paletteIndex(1));
  EXPECT_EQ(dib.at32(0, 0), 0x123456u);
  // The default palette goes back in first, so that the context no longer holds the palette being
  // deleted.
  selectPalette(dib.dc, static_cast<HPALETTE>(getStockObject(DEFAULT_PALETTE)), 0);
  deleteObject(pal);
}

TEST(NearestColour, GetNearestPaletteIndex) {
  LOGPALETTE lp;
  lp.palNumEntries = 4;
  lp.palPalEntry[0] = PALETTEENTRY{0, 0, 0, 0};
  lp.palPalEntry[1] = PALETTEENTRY{255, 255, 255, 0};
  lp.palPalEntry[2] = PALETTEENTRY{200, 0, 0, 0};
  lp.palPalEntry[3] = PALETTEENTRY{255, 255, 255, 0};
  HPALETTE pal = createPalette(&lp);
  EXPECT_EQ(getNearestPaletteIndex(pal, paletteRgb(255, 255, 255)), 1u);
  // Squared distances are 2700 to entry 2 (50, 10, 10), 62700 to black and 120075 to white. The
  // lookup above finds white at both 1 and 3 and must return the lower index.
  EXPECT_EQ(getNearestPaletteIndex(pal, rgb(250, 10, 10)), 2u);
  EXPECT_EQ(getNearestPaletteIndex(pal, paletteRgb(0, 0, 0)), 0u);
  deleteObject(pal);
  EXPECT_EQ(getNearestPaletteIndex(pal, 0), CLR_INVALID);
}

}  // namespace
}  // namespace plat
