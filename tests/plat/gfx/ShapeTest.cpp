// Fills, frames, lines and ellipses cover the pixels the canvases rely on.
#include <gtest/gtest.h>

#include <string>

#include "DibFixture.h"

namespace plat {
namespace {

using test::Dib;

// The painted area of an 8-bit surface as a picture: '#' where not 0.
std::string picture(const Dib& d) {
  std::string s;
  for (int y = 0; y < d.height; ++y) {
    for (int x = 0; x < d.width; ++x) s += d.at8(x, y) ? '#' : '.';
    s += '\n';
  }
  return s;
}

// Gives each test a blank 8 x 6 surface plus a red brush and a one-pixel red pen. Neither is
// selected yet: fillRect takes the brush as an argument, while tests of outlines and shapes select
// what they need. The surface is cleared to index 0 because picture() draws that index as blank.
class Shapes : public ::testing::Test {
 protected:
  Shapes() : dib(8, 6, 8) {
    dib.fill8(0);
    red = createSolidBrush(rgb(255, 0, 0));
    pen = createPen(PS_SOLID, 1, rgb(255, 0, 0));
  }
  ~Shapes() override {
    // Stock objects replace whatever the test left selected, so the red brush and pen are out of
    // the context when they are deleted. The context is still alive here, since the dib member is
    // destroyed after this body.
    selectObject(dib.dc, static_cast<HPEN>(getStockObject(BLACK_PEN)));
    selectObject(dib.dc, static_cast<HBRUSH>(getStockObject(WHITE_BRUSH)));
    deleteObject(red);
    deleteObject(pen);
  }
  Dib dib;
  HBRUSH red;
  HPEN pen;
};

TEST_F(Shapes, FillRectCoversLeftToRightMinusOne) {
  RECT r{1, 1, 4, 3};
  fillRect(dib.dc, &r, red);
  EXPECT_EQ(picture(dib),
            "........\n"
            ".###....\n"
            ".###....\n"
            "........\n"
            "........\n"
            "........\n");
  EXPECT_EQ(dib.at8(1, 1), 249);  // pure red is static entry 249
}

// On 32 bits every row of the rectangle, and nothing beside it, takes the
// colour: part of the width, and the whole width (the rows filled as one
// block), top-down and bottom-up, on a narrow surface and on wider ones:
// spans across the 16-pixel stores and their ends, and blocks big enough
// for the string stores.
TEST(FillRect, OnThirtyTwoBitsCoversEveryRowLeftToRightMinusOne) {
  struct Case {
    int width;
    RECT r;
  };
  // Columns 3 to 19 make exactly 16 pixels, 1 to 66 make 65 (four groups of 16 and one over), and
  // 5 to 135 make 130 (eight groups and two over). The rectangles starting at column 0 and ending
  // at the surface width are the full-width ones.
  const Case cases[] = {{9, {2, 1, 7, 5}},       {9, {0, 1, 9, 5}},      {9, {0, 0, 9, 6}},
                        {9, {0, 5, 9, 6}},       {150, {3, 1, 19, 5}},   {150, {1, 1, 66, 5}},
                        {150, {5, 1, 135, 5}},   {150, {0, 1, 150, 5}},  {150, {0, 0, 150, 6}},
                        {200, {0, 0, 200, 6}},   {200, {0, 1, 200, 6}}};
  for (const bool bottomUp : {false, true}) {
    for (const Case& c : cases) {
      const RECT& r = c.r;
      Dib dib(c.width, 6, 32, bottomUp);
      const RECT all{0, 0, c.width, 6};
      HBRUSH white = createSolidBrush(rgb(255, 255, 255)), colour = createSolidBrush(rgb(12, 34, 56));
      // The white background makes a pixel painted outside the rectangle show up, as well as one
      // missed inside it.
      fillRect(dib.dc, &all, white);
      fillRect(dib.dc, &r, colour);
      for (int y = 0; y < 6; ++y)
        for (int x = 0; x < c.width; ++x) {
          const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
          // Reading through getPixel lets one loop check both row orders, because y counts from
          // the top in either.
          EXPECT_EQ(getPixel(dib.dc, x, y), inside ? rgb(12, 34, 56) : rgb(255, 255, 255))
              << x << "," << y << (bottomUp ? " bottom-up" : " top-down") << " rows " << r.top << "-" << r.bottom
              << " of " << c.width;
        }
      deleteObject(white);
      deleteObject(colour);
    }
  }
}

TEST_F(Shapes, RectangleWithoutPenIsOnePixelSmaller) {
  // The canvases pass right + 1 and bottom + 1 to fill exactly left..right-1.
  selectObject(dib.dc, static_cast<HPEN>(getStockObject(NULL_PEN)));
  selectObject(dib.dc, red);
  // Right 5 and bottom 4 are already excluded, and without a pen one more column and row drop out.
  // That leaves columns 1 to 3 and rows 1 to 2, the same picture as fillRect with {1, 1, 4, 3}.
  rectangle(dib.dc, 1, 1, 4 + 1, 3 + 1);
  EXPECT_EQ(picture(dib),
            "........\n"
            ".###....\n"
            ".###....\n"
            "........\n"
            "........\n"
            "........\n");
}

TEST_F(Shapes, FrameWithPenAndHollowBrush) {
  selectObject(dib.dc, pen);
  selectObject(dib.dc, static_cast<HBRUSH>(getStockObject(NULL_BRUSH)));
  // With a pen the outline reaches right - 1 and bottom - 1, here column 5 and row 4. The hollow
  // brush leaves the inside at index 0.
  rectangle(dib.dc, 1, 1, 6, 5);
  EXPECT_EQ(picture(dib),
            "........\n"
            ".#####..\n"
            ".#...#..\n"
            ".#...#..\n"
            ".#####..\n"
            "........\n");
}

TEST_F(Shapes, LineExcludesItsEndPointAndMovesThePosition) {
  selectObject(dib.dc, pen);
  moveToEx(dib.dc, 0, 0, nullptr);
  // Paints columns 0 to 3 of row 0 but leaves the position at (4, 0), where the next line begins
  // and paints rows 0 to 2 of column 4.
  lineTo(dib.dc, 4, 0);
  lineTo(dib.dc, 4, 3);
  POINT p;
  getCurrentPositionEx(dib.dc, &p);
  EXPECT_EQ(p.x, 4);
  EXPECT_EQ(p.y, 3);
  // The second line starts on the first one's excluded end point.
  EXPECT_EQ(picture(dib),
            "#####...\n"
            "....#...\n"
            "....#...\n"
            "........\n"
            "........\n"
            "........\n");
}

TEST_F(Shapes, WidePenLine) {
  HPEN wide = createPen(PS_SOLID, 3, rgb(255, 0, 0));
  selectObject(dib.dc, wide);
  moveToEx(dib.dc, 1, 2, nullptr);
  // A one-pixel pen would paint columns 1 to 5 of row 2. The three-pixel pen grows that by one
  // pixel on each side, giving columns 0 to 6 and rows 1 to 3.
  lineTo(dib.dc, 6, 2);
  EXPECT_EQ(picture(dib),
            "........\n"
            "#######.\n"
            "#######.\n"
            "#######.\n"
            "........\n"
            "........\n");
  // Swaps the wide pen out before deleting it; the fixture's destructor later takes out the thin
  // one.
  selectObject(dib.dc, pen);
  deleteObject(wide);
}

TEST_F(Shapes, EllipseFillIsSymmetricInsideItsBox) {
  selectObject(dib.dc, static_cast<HPEN>(getStockObject(NULL_PEN)));
  selectObject(dib.dc, red);
  // As with rectangle, the missing pen costs one more column and row, so passing 7 covers 0 to 5
  // in both directions.
  ellipse(dib.dc, 0, 0, 7, 7);  // fills the 6 x 6 box without pen
  EXPECT_EQ(picture(dib),
            ".####...\n"
            "######..\n"
            "######..\n"
            "######..\n"
            "######..\n"
            ".####...\n");
}

TEST_F(Shapes, ClipRectangleLimitsEveryCall) {
  // Right and bottom are excluded here too, so drawing is limited to columns 2 to 4 and rows 1 to
  // 3. The setPixel at (0, 0) falls outside and must change nothing.
  intersectClipRect(dib.dc, 2, 1, 5, 4);
  RECT all{0, 0, 8, 6};
  fillRect(dib.dc, &all, red);
  setPixel(dib.dc, 0, 0, rgb(255, 0, 0));
  EXPECT_EQ(picture(dib),
            "........\n"
            "..###...\n"
            "..###...\n"
            "..###...\n"
            "........\n"
            "........\n");
  RECT box;
  EXPECT_EQ(getClipBox(dib.dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.left, 2);
  EXPECT_EQ(box.bottom, 4);
  int level = saveDC(dib.dc);
  // Clips only ever shrink by intersection: 10 to 12 shares nothing with 2 to 5, so the result is
  // empty. Getting the earlier clip back takes the saved level.
  intersectClipRect(dib.dc, 10, 10, 12, 12);
  EXPECT_EQ(getClipBox(dib.dc, &box), NULLREGION);
  restoreDC(dib.dc, level);
  EXPECT_EQ(getClipBox(dib.dc, &box), SIMPLEREGION);
  // A null rectangle removes the clip, and the box becomes the whole surface again, 8 pixels wide.
  selectClipRect(dib.dc, nullptr);
  EXPECT_EQ(getClipBox(dib.dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.right, 8);
}

TEST_F(Shapes, SaveAndRestoreBringBackObjectsAndColours) {
  setTextColor(dib.dc, rgb(1, 2, 3));
  // Saved after the text colour is set, so the restore must bring back (1, 2, 3) and not the
  // default colour.
  int level = saveDC(dib.dc);
  ASSERT_GT(level, 0);
  HPEN before = static_cast<HPEN>(selectObject(dib.dc, pen));
  setTextColor(dib.dc, rgb(9, 9, 9));
  setBkMode(dib.dc, TRANSPARENT);
  // -1 means the most recently saved level, whatever its number. Restoring also discards that
  // level, which is why asking for level 1 afterwards fails.
  EXPECT_TRUE(restoreDC(dib.dc, -1));
  EXPECT_EQ(getTextColor(dib.dc), rgb(1, 2, 3));
  EXPECT_EQ(getBkMode(dib.dc), OPAQUE);
  EXPECT_EQ(getCurrentObject(dib.dc, OBJ_PEN), before);
  EXPECT_FALSE(restoreDC(dib.dc, 1));  // that level is gone
}

TEST_F(Shapes, StaleHandlesAreRefused) {
  HBRUSH b = createSolidBrush(0);
  deleteObject(b);
  RECT r{0, 0, 2, 2};
  // Each call reports a stale handle through its own failure value: 0 from fillRect, null from
  // selectObject, CLR_INVALID from setPixel. This holds for a deleted brush and for a deleted
  // context.
  EXPECT_EQ(fillRect(dib.dc, &r, b), 0);
  EXPECT_EQ(selectObject(dib.dc, b), nullptr);
  HDC gone = createCompatibleDC(nullptr);
  deleteDC(gone);
  EXPECT_EQ(fillRect(gone, &r, red), 0);
  EXPECT_EQ(setPixel(gone, 0, 0, 0), CLR_INVALID);
}

}  // namespace
}  // namespace plat

namespace plat {
namespace {

TEST(SystemColours, WindowIsWhiteAndBrushesAreStock) {
  EXPECT_EQ(getSysColor(COLOR_WINDOW), rgb(255, 255, 255));
  EXPECT_EQ(getSysColor(COLOR_BTNFACE), rgb(192, 192, 192));
  // An index outside the known system colours gives 0, which cannot be told apart from black.
  EXPECT_EQ(getSysColor(99), 0u);
  HBRUSH b = getSysColorBrush(COLOR_HIGHLIGHT);
  ASSERT_NE(b, nullptr);
  // Deleting a stock brush reports success but does nothing, so the same handle must still fill
  // below.
  EXPECT_TRUE(deleteObject(b));
  test::Dib dib(2, 1, 32);
  RECT r{0, 0, 2, 1};
  EXPECT_TRUE(fillRect(dib.dc, &r, b)) << "a stock brush survives deleteObject";
  // The highlight colour is blue 128, which sits in the low byte of a 32-bit pixel.
  EXPECT_EQ(dib.at32(0, 0), 0x000080u);
}

TEST(MulDiv, RoundsHalvesAwayFromZero) {
  struct Case {
    // 1 * 3 / 2 is 1.5 and gives 2, and -1.5 gives -2, while 7 * 96 / 72 is 9.33 and gives 9. A
    // zero divisor returns -1, and so does 0x40000000 * 4, whose result of 2^32 does not fit an
    // int. Two negative signs cancel, so the last case gives 9. Since -1 can also be a real
    // result, it does not prove failure by itself.
    int a, b, c, result;
  } cases[] = {{12, 96, 72, 16}, {7, 96, 72, 9}, {10, 96, 72, 13}, {1, 3, 2, 2},
               {-1, 3, 2, -2}, {5, 5, 0, -1}, {0x40000000, 4, 1, -1}, {-7, 96, -72, 9}};
  for (const Case& c : cases) EXPECT_EQ(mulDiv(c.a, c.b, c.c), c.result) << c.a << "*" << c.b << "/" << c.c;
}

TEST(PatBlt, SourceFreeOperations) {
  test::Dib dib(3, 1, 8);
  // 0x0F gives the inversion a recognisable result: DSTINVERT flips the bits of the stored index,
  // giving 0xF0, without looking at the colour table.
  dib.fill8(0x0F);
  HBRUSH red = createSolidBrush(rgb(255, 0, 0));
  HBRUSH old = selectObject(dib.dc, red);
  EXPECT_TRUE(patBlt(dib.dc, 0, 0, 1, 1, PATCOPY));
  EXPECT_TRUE(patBlt(dib.dc, 1, 0, 1, 1, DSTINVERT));
  EXPECT_TRUE(patBlt(dib.dc, 2, 0, 1, 1, WHITENESS));
  // SRCCOPY needs a source bitmap, which patBlt does not have, so it is refused. Pixel 0 must keep
  // the red index 249 from the first call.
  EXPECT_FALSE(patBlt(dib.dc, 0, 0, 1, 1, SRCCOPY));
  EXPECT_EQ(dib.at8(0, 0), 249);
  EXPECT_EQ(dib.at8(1, 0), 0xF0);
  EXPECT_EQ(dib.at8(2, 0), 0xFF);
  selectObject(dib.dc, old);
  deleteObject(red);
}

}  // namespace
}  // namespace plat

namespace plat {
namespace {

// Each pixel as a letter: '.' index 0, 'P' the pen colour, 'B' the brush colour.
std::string penBrushPicture(const test::Dib& d) {
  std::string s;
  for (int y = 0; y < d.height; ++y) {
    for (int x = 0; x < d.width; ++x) {
      uint8_t v = d.at8(x, y);
      // 249 and 252 are the indices pure red and pure blue map to in the game table. Anything else
      // becomes '?', so a blended or wrongly matched colour shows up in the picture.
      s += v == 0 ? '.' : v == 249 ? 'P' : v == 252 ? 'B' : '?';
    }
    s += '\n';
  }
  return s;
}

TEST(ShapesWithPenAndBrush, EllipseRingAndWideFrame) {
  test::Dib dib(9, 9, 8);
  dib.fill8(0);
  HPEN pen = createPen(PS_SOLID, 1, rgb(255, 0, 0));
  HBRUSH brush = createSolidBrush(rgb(0, 0, 255));
  HPEN oldPen = selectObject(dib.dc, pen);
  HBRUSH oldBrush = selectObject(dib.dc, brush);
  // With a pen selected the shape uses the full 9 x 9 box, and the brush fills what the ring
  // leaves inside.
  ellipse(dib.dc, 0, 0, 9, 9);
  EXPECT_EQ(penBrushPicture(dib),
            "..PPPPP..\n"
            ".PPBBBPP.\n"
            "PPBBBBBPP\n"
            "PBBBBBBBP\n"
            "PBBBBBBBP\n"
            "PBBBBBBBP\n"
            "PPBBBBBPP\n"
            ".PPBBBPP.\n"
            "..PPPPP..\n");
  dib.fill8(0);
  HPEN wide = createPen(PS_SOLID, 3, rgb(255, 0, 0));
  selectObject(dib.dc, wide);
  // The outline runs along columns and rows 2 and 6. A three-pixel pen centred on it covers 1 to 3
  // and 5 to 7, so the brush shows at the single pixel (4, 4).
  rectangle(dib.dc, 2, 2, 7, 7);
  EXPECT_EQ(penBrushPicture(dib),
            ".........\n"
            ".PPPPPPP.\n"
            ".PPPPPPP.\n"
            ".PPPPPPP.\n"
            ".PPPBPPP.\n"
            ".PPPPPPP.\n"
            ".PPPPPPP.\n"
            ".PPPPPPP.\n"
            ".........\n");
  // The original pen and brush go back in before the three objects are deleted, as the context
  // lives on until dib is destroyed at the end of the test.
  selectObject(dib.dc, oldPen);
  selectObject(dib.dc, oldBrush);
  deleteObject(pen);
  deleteObject(wide);
  deleteObject(brush);
}

}  // namespace
}  // namespace plat
