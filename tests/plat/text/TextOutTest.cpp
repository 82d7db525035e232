// Drawing text: reference point and alignment, background modes, current
// position, monochrome and smooth glyphs, underline and strike-out.
#include <gtest/gtest.h>

#include <set>

#include "TextSupport.h"

namespace plat {
namespace {

using test::Canvas;

// Selects one font and measures "Hxg" in it, so the tests compare the drawn pixels with the font's
// own metrics and need no fixed pixel sizes for the machine's Arial.
class TextOut : public ::testing::Test {
 protected:
  TextOut() : canvas(120, 40) {
    // The font has to be selected before the two measuring calls below, which report on whatever
    // font the context holds. The canvas takes the font over and deletes it.
    canvas.use(createFont(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial"));
    getTextMetrics(canvas.dc, &tm);
    getTextExtentPoint32(canvas.dc, "Hxg", 3, &extent);
    setTextColor(canvas.dc, rgb(0, 0, 0));
  }
  Canvas canvas;
  TEXTMETRIC tm;
  SIZE extent;
};

TEST_F(TextOut, OpaqueFillsTheCellTransparentLeavesTheBackground) {
  setBkMode(canvas.dc, OPAQUE);
  setBkColor(canvas.dc, rgb(0, 0, 255));
  textOut(canvas.dc, 10, 5, "Hxg", 3);
  // The blue cell background differs from white too, so the box is the whole text cell and not
  // just the glyph strokes.
  RECT box = canvas.inkBox();
  EXPECT_EQ(box.left, 10);
  EXPECT_EQ(box.top, 5);
  EXPECT_EQ(box.right, 10 + extent.cx);
  EXPECT_EQ(box.bottom, 5 + tm.tmHeight);
  EXPECT_EQ(canvas.at(10, 5), 0x0000FFu);

  canvas.clear(0xFFFFFF);
  setBkMode(canvas.dc, TRANSPARENT);
  textOut(canvas.dc, 10, 5, "Hxg", 3);
  std::set<uint32_t> colours;
  // The whole surface is scanned, so a single blended or blue pixel would add a third colour and
  // fail the comparison.
  for (int i = 0; i < canvas.width * canvas.height; ++i) colours.insert(canvas.pixels()[i]);
  EXPECT_EQ(colours, (std::set<uint32_t>{0x000000, 0xFFFFFF})) << "monochrome glyphs, nothing behind them";
}

TEST_F(TextOut, AlignmentPlacesTheReferencePoint) {
  setBkMode(canvas.dc, OPAQUE);
  // Opaque mode makes the cell corner visible; in transparent mode the box would start at the
  // first glyph stroke, which need not touch the corner.
  setBkColor(canvas.dc, rgb(0, 0, 255));
  struct Case {
    UINT align;
    int left, top;  // expected cell corner for the point (60, 30)
  } cases[] = {
      {TA_LEFT | TA_TOP, 60, 30},
      {TA_RIGHT | TA_TOP, 60 - extent.cx, 30},
      {TA_CENTER | TA_TOP, 60 - extent.cx / 2, 30},
      {TA_LEFT | TA_BASELINE, 60, 30 - tm.tmAscent},
      {TA_LEFT | TA_BOTTOM, 60, 30 - tm.tmHeight},
  };
  for (const Case& c : cases) {
    canvas.clear(0xFFFFFF);
    setTextAlign(canvas.dc, c.align);
    textOut(canvas.dc, 60, 30, "Hxg", 3);
    RECT box = canvas.inkBox();
    // A cell that starts off the canvas can only show ink from pixel 0 on, hence the clamp. Right
    // and bottom are left out because a cell starting at row 30 can run past the 40 rows.
    EXPECT_EQ(box.left, std::max(0, c.left)) << "alignment " << c.align;
    EXPECT_EQ(box.top, std::max(0, c.top)) << "alignment " << c.align;
  }
}

TEST_F(TextOut, UpdateCurrentPositionDrawsAtItAndMovesItByTheExtent) {
  setTextAlign(canvas.dc, TA_BASELINE | TA_UPDATECP);
  moveToEx(canvas.dc, 5, 25, nullptr);
  setBkMode(canvas.dc, TRANSPARENT);
  // With TA_UPDATECP the coordinates passed here are ignored. 999 is far outside the canvas, so
  // using it would leave no ink at all.
  textOut(canvas.dc, 999, 999, "Hxg", 3);
  POINT p;
  getCurrentPositionEx(canvas.dc, &p);
  EXPECT_EQ(p.x, 5 + extent.cx);
  EXPECT_EQ(p.y, 25);
  RECT first = canvas.inkBox();
  EXPECT_GE(first.left, 5);
  EXPECT_LE(first.bottom, 25 + tm.tmDescent);
  textOut(canvas.dc, 0, 0, "H", 1);
  RECT both = canvas.inkBox();
  // The second string is passed 0, 0 but must continue at 5 + extent.cx, so the ink has to reach
  // further right than before.
  EXPECT_GT(both.right, first.right);
}

TEST_F(TextOut, SmoothGlyphsOnlyWhenAskedFor) {
  Canvas smooth(60, 30);
  smooth.use(createFont(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, ANTIALIASED_QUALITY, 0, "Arial"));
  setBkMode(smooth.dc, TRANSPARENT);
  textOut(smooth.dc, 2, 2, "Ox", 2);
  std::set<uint32_t> colours;
  for (int i = 0; i < smooth.width * smooth.height; ++i) colours.insert(smooth.pixels()[i]);
  EXPECT_GT(colours.size(), 2u) << "grey edges on a 32-bit surface";
}

TEST_F(TextOut, UnderlineAndStrikeOutSpanTheExtent) {
  for (int kind = 0; kind < 2; ++kind) {
    // A new canvas for each kind keeps the underline of the first pass out of the box measured in
    // the second.
    Canvas c(80, 40);
    c.use(createFont(-20, 0, 0, 0, FW_NORMAL, 0, kind == 0, kind == 1, 0, 0, 0, 0, 0, "Arial"));
    setBkMode(c.dc, TRANSPARENT);
    setTextAlign(c.dc, TA_BASELINE);
    textOut(c.dc, 5, 25, "   ", 3);  // blanks: only the bar is drawn
    SIZE size;
    getTextExtentPoint32(c.dc, "   ", 3, &size);
    RECT box = c.inkBox();
    EXPECT_EQ(box.left, 5) << kind;
    EXPECT_EQ(box.right, 5 + size.cx) << kind;
    if (kind == 0) {
      EXPECT_GT(box.top, 25 - 2) << "underline below the baseline";
    } else {
      EXPECT_LT(box.bottom, 25) << "strike-out above the baseline";
    }
  }
}

TEST_F(TextOut, EightBitSurfaceGetsTheNearestIndex) {
  BITMAPINFO info;
  info.bmiHeader.biWidth = 40;
  // A negative height makes row 0 the top row, as in Canvas.
  info.bmiHeader.biHeight = -30;
  info.bmiHeader.biBitCount = 8;
  info.bmiHeader.biClrUsed = 3;
  info.bmiColors[0] = RGBQUAD{0, 0, 0, 0};
  // RGBQUAD lists blue, green, red, so this entry is red 250. The text colour is red 255, which is
  // not in the table, and index 1 is the closest entry.
  info.bmiColors[1] = RGBQUAD{0, 0, 250, 0};
  info.bmiColors[2] = RGBQUAD{255, 255, 255, 0};
  void* bits = nullptr;
  HDC dc = createCompatibleDC(nullptr);
  HBITMAP dib = createDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = selectObject(dc, static_cast<HGDIOBJ>(dib));
  HFONT font = createFont(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, ANTIALIASED_QUALITY, 0, "Arial");
  HFONT oldFont = selectObject(dc, font);
  setBkMode(dc, TRANSPARENT);
  setTextColor(dc, rgb(255, 0, 0));
  textOut(dc, 2, 2, "Ox", 2);
  std::set<int> used;
  // Rows of 40 one-byte pixels are already a multiple of four, so there is no padding and 1200
  // bytes cover the surface.
  for (int i = 0; i < 40 * 30; ++i) used.insert(static_cast<uint8_t*>(bits)[i]);
  EXPECT_EQ(used, (std::set<int>{0, 1})) << "monochrome on 8 bits even when smooth was asked for";
  // Both objects are selected out of the context before they are deleted.
  selectObject(dc, oldFont);
  selectObject(dc, old);
  deleteObject(font);
  deleteObject(dib);
  deleteDC(dc);
}

}  // namespace
}  // namespace plat
