// Window contexts draw into the top-level framebuffer at the window's place,
// clipped to it, and the 8-bit screen's palette paths.
#include <gtest/gtest.h>

#include <vector>

#include "DibFixture.h"
#include "plat/display.h"
#include "plat/window.h"

namespace plat {
namespace {

using test::Dib;

// Nothing is painted on the window's own account, so each pixel a test reads comes from that
// test's drawing or from the window's blank start.
LRESULT plainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return defWindowProc(hwnd, message, wParam, lParam);
}

class WindowDc : public ::testing::Test {
 protected:
  void SetUp() override {
    // gtest builds a new fixture for each test, but a class name can be registered only once in
    // the process. The static keeps the first result, so later tests reuse the class instead of
    // failing on a repeat.
    static bool registered = [] {
      WindowClass wc;
      wc.className = "GfxTestWindow";
      wc.windowProc = plainProc;
      return registerClass(wc) != 0;
    }();
    ASSERT_TRUE(registered);
    top = createWindow(0, "GfxTestWindow", "top", WS_POPUP | WS_VISIBLE, 0, 0, 12, 8, nullptr, nullptr, nullptr,
                       nullptr);
    ASSERT_NE(top, nullptr);
    // The child covers columns 5 to 8 and rows 3 to 6 of the 12 by 8 top window. The pixel
    // positions in the tests are worked out from this, so a change here moves them too.
    child = createWindow(0, "GfxTestWindow", "child", WS_CHILD | WS_VISIBLE, 5, 3, 4, 4, top, nullptr, nullptr,
                         nullptr);
    ASSERT_NE(child, nullptr);
  }
  void TearDown() override {
    destroyWindow(top);
    // Some tests switch the display to 8 bits and the mode outlives their windows, so the default
    // is put back for the next test.
    setVirtualDisplay(DisplayMode{});
  }
  // Coordinates are those of the top window, even for what a child drew. The picture is stored row
  // by row, so pixel(5, 3) at width 12 is element 3 * 12 + 5 = 41. Values read as 0xRRGGBB, the
  // reverse of a COLORREF's byte order, and a position past the end of the picture throws.
  uint32_t pixel(int x, int y) {
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    readWindowPixels(top, &px, &w, &h);
    return px.at(static_cast<size_t>(y) * w + x);
  }
  HWND top = nullptr;
  HWND child = nullptr;
};

TEST_F(WindowDc, ChildDrawingLandsAtItsPlaceAndIsClipped) {
  HDC dc = getDC(child);
  ASSERT_NE(dc, nullptr);
  HBRUSH red = createSolidBrush(rgb(255, 0, 0));
  // Far larger than the child on every side, so only the clipping decides where the red ends. The
  // checks take two opposite corners inside, then one pixel beyond the left, right and bottom
  // edges.
  RECT huge{-100, -100, 100, 100};
  fillRect(dc, &huge, red);
  releaseDC(child, dc);
  deleteObject(red);
  EXPECT_EQ(pixel(5, 3), 0xFF0000u);
  EXPECT_EQ(pixel(8, 6), 0xFF0000u);
  EXPECT_EQ(pixel(4, 3), 0u);
  EXPECT_EQ(pixel(9, 6), 0u);
  EXPECT_EQ(pixel(5, 7), 0u);
  RECT box;
  HDC again = getDC(child);
  getClipBox(again, &box);
  EXPECT_EQ(box.right - box.left, 4);
  releaseDC(child, again);
}

TEST_F(WindowDc, BeginPaintGivesAContextOnTheWindow) {
  // With no rectangle given the whole client area becomes invalid, so painting at the child's (0,
  // 0), which is (5, 3) in the top window, is not clipped away.
  invalidateRect(child, nullptr, 0);
  PAINTSTRUCT ps;
  HDC dc = beginPaint(child, &ps);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(windowFromDC(dc), child);
  setPixel(dc, 0, 0, rgb(0, 0, 255));
  endPaint(child, &ps);
  EXPECT_EQ(pixel(5, 3), 0x0000FFu);
  EXPECT_EQ(windowFromDC(dc), nullptr) << "released by endPaint";
}

TEST_F(WindowDc, EightBitSurfaceReachesTheWindowThroughItsColourTable) {
  Dib dib(2, 1, 8);
  dib.row(0)[0] = 250;  // green in the static colours
  dib.row(0)[1] = 3;    // 808000
  HDC dc = getDC(top);
  bitBlt(dc, 1, 1, 2, 1, dib.dc, 0, 0, SRCCOPY);
  releaseDC(top, dc);
  EXPECT_EQ(pixel(1, 1), 0x00FF00u);
  EXPECT_EQ(pixel(2, 1), 0x808000u);
}

// Blits between the same two formats reuse their conversion table; a change
// of either colour table between two blits must still show.
TEST_F(WindowDc, AChangedColourTableShowsInTheNextBlit) {
  Dib dib(1, 1, 8);
  dib.row(0)[0] = 40;
  HDC dc = getDC(top);
  // RGBQUAD lists blue first, so {0x55, 0x66, 0x77} reads back as 0x776655. The third step returns
  // to the first colour, so a table kept from either earlier blit and wrongly reused would show.
  const std::pair<RGBQUAD, uint32_t> entries[] = {
      {{0xFF, 0, 0, 0}, 0x0000FFu}, {{0x55, 0x66, 0x77, 0}, 0x776655u}, {{0xFF, 0, 0, 0}, 0x0000FFu}};
  for (const auto& [entry, shown] : entries) {
    ASSERT_EQ(setDIBColorTable(dib.dc, 40, 1, &entry), 1u);
    bitBlt(dc, 0, 0, 1, 1, dib.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(pixel(0, 0), shown);
  }
  releaseDC(top, dc);

  // The destination's table counts too: the same source value lands on the
  // nearest entry of whatever table the 8-bit target has now.
  Dib target(1, 1, 8);
  const RGBQUAD grey40{0x28, 0x28, 0x28, 0};
  ASSERT_EQ(setDIBColorTable(dib.dc, 40, 1, &grey40), 1u);
  for (BYTE index : {BYTE{7}, BYTE{99}}) {
    // All entries are white but one, which equals the source colour exactly, so only that index
    // can be the nearest. In the second round entry 7 is white again, and a conversion kept from
    // the first round would still give 7 instead of 99.
    std::vector<RGBQUAD> table(256, RGBQUAD{0xFF, 0xFF, 0xFF, 0});
    table[index] = grey40;
    ASSERT_EQ(setDIBColorTable(target.dc, 0, 256, table.data()), 256u);
    bitBlt(target.dc, 0, 0, 1, 1, dib.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(target.at8(0, 0), index);
  }
}

// After a flush the screen shows every copy drawn since the last one.
TEST_F(WindowDc, AFlushPresentsWhatWasDrawn) {
  // Reads what the screen shows, where pixel() reads the window's own picture; drawing can be in
  // the latter before it reaches the former.
  auto presented = [&](int x, int y) {
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    readPresentedPixels(top, &px, &w, &h);
    return px.at(static_cast<size_t>(y) * w + x);
  };
  Dib dib(2, 2, 8);
  dib.fill8(250);  // green
  HDC dc = getDC(top);
  bitBlt(dc, 1, 1, 2, 2, dib.dc, 0, 0, SRCCOPY);
  bitBlt(dc, 8, 5, 2, 2, dib.dc, 0, 0, SRCCOPY);
  // The context is still held while the checks run, so it is the flush and not the release that
  // brings both copies to the screen.
  gdiFlush();
  for (auto [x, y] : {std::pair{1, 1}, {2, 2}, {8, 5}, {9, 6}}) EXPECT_EQ(presented(x, y), 0x00FF00u) << x << "," << y;
  EXPECT_EQ(presented(0, 0), 0u);
  releaseDC(top, dc);
}

// A context keeps the window's place from one copy to the next only while
// nothing moved: a copy after a move lands at the new place.
TEST_F(WindowDc, ACopyAfterTheWindowMovedLandsAtItsNewPlace) {
  Dib dib(1, 1, 8);
  dib.fill8(250);  // green
  HDC dc = getDC(child);
  bitBlt(dc, 0, 0, 1, 1, dib.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(pixel(5, 3), 0x00FF00u);
  moveWindow(child, 1, 2, 4, 4, 0);
  // Drawn one column to the right on purpose: at the new place (1, 2) it lands on (2, 2), at the
  // old one it would land on (6, 3). The first copy coloured only (5, 3), so (6, 3) is still blank
  // and gives a stale place away.
  bitBlt(dc, 1, 0, 1, 1, dib.dc, 0, 0, SRCCOPY);
  releaseDC(child, dc);
  EXPECT_EQ(pixel(2, 2), 0x00FF00u);
  EXPECT_EQ(pixel(6, 3), 0u) << "drawn where the window was";
}

TEST_F(WindowDc, ScreenCapsFollowTheVirtualDisplay) {
  // A null window gives the context of the whole screen. It is kept across the mode change, so the
  // later answers must come from the current mode and not from the one at getDC.
  HDC screen = getDC(nullptr);
  EXPECT_EQ(getDeviceCaps(screen, BITSPIXEL), 32);
  EXPECT_EQ(getDeviceCaps(screen, NUMCOLORS), -1);
  EXPECT_EQ(getDeviceCaps(screen, RASTERCAPS) & RC_PALETTE, 0);
  setVirtualDisplay(DisplayMode{1024, 768, 8});
  EXPECT_EQ(getDeviceCaps(screen, BITSPIXEL), 8);
  EXPECT_GT(getDeviceCaps(screen, NUMCOLORS), 0);
  EXPECT_EQ(getDeviceCaps(screen, SIZEPALETTE), 256);
  HDC memory = createCompatibleDC(screen);
  EXPECT_EQ(getDeviceCaps(memory, BITSPIXEL), 8) << "a memory context answers for its screen";
  deleteDC(memory);
  releaseDC(nullptr, screen);
}

TEST_F(WindowDc, EightBitScreenMapsColoursToTheRealisedSystemPalette) {
  setVirtualDisplay(DisplayMode{1024, 768, 8});
  HDC dc = getDC(top);
  PALETTEENTRY sys[256];
  ASSERT_EQ(getSystemPaletteEntries(dc, 0, 256, sys), 256u);
  // The static colours sit at both ends of the system palette, ten in entries 0 to 9 and ten in
  // 246 to 255. The entries between them are what a realised palette can fill.
  EXPECT_EQ(sys[0].peRed, 0);
  EXPECT_EQ(sys[9].peRed, 0xA6);
  EXPECT_EQ(sys[246].peBlue, 0xF0);
  EXPECT_EQ(sys[255].peGreen, 0xFF);

  // Before realisation a colour only finds the static colours.
  HBRUSH odd = createSolidBrush(rgb(0x12, 0x34, 0x56));
  RECT r{0, 0, 1, 1};
  fillRect(dc, &r, odd);
  EXPECT_NE(pixel(0, 0), 0x123456u);

  LOGPALETTE lp;
  lp.palNumEntries = 256;
  // PC_NOCOLLAPSE asks for a slot of its own for each entry instead of a match with a colour
  // already there. That is what puts logical entry 0x12 into system entry 0x12, checked below.
  for (int i = 0; i < 256; ++i) lp.palPalEntry[i] = PALETTEENTRY{static_cast<BYTE>(i), 0x34, 0x56, PC_NOCOLLAPSE};
  lp.palPalEntry[0x12] = PALETTEENTRY{0x12, 0x34, 0x56, PC_NOCOLLAPSE};
  HPALETTE pal = createPalette(&lp);
  HPALETTE old = selectPalette(dc, pal, 0);
  EXPECT_GT(realizePalette(dc), 0u);
  EXPECT_EQ(realizePalette(dc), 0u) << "nothing changes the second time";
  getSystemPaletteEntries(dc, 0, 256, sys);
  EXPECT_EQ(sys[0x12].peRed, 0x12);
  EXPECT_EQ(sys[0].peRed, 0) << "static colours stay";
  // The same brush as before the realisation: its colour is matched when it is drawn with, so it
  // now finds the exact entry.
  fillRect(dc, &r, odd);
  EXPECT_EQ(pixel(0, 0), 0x123456u);

  // Forcing: changing one entry and realising again moves the system palette.
  PALETTEENTRY changed{0x13, 0x34, 0x56, PC_NOCOLLAPSE};
  setPaletteEntries(pal, 0x12, 1, &changed);
  EXPECT_EQ(realizePalette(dc), 1u);
  // A background realisation leaves the system palette alone.
  selectPalette(dc, pal, 1);
  // The entry is set back to its first colour so that there is a difference to realise; without it
  // a result of 0 would prove nothing about the background.
  setPaletteEntries(pal, 0x12, 1, &lp.palPalEntry[0x12]);
  EXPECT_EQ(realizePalette(dc), 0u);

  // The old palette goes back in before pal is deleted, as a palette should not be deleted while a
  // context still has it selected.
  selectPalette(dc, old, 0);
  releaseDC(top, dc);
  deleteObject(odd);
  deleteObject(pal);
}

TEST_F(WindowDc, EightBitScreenShowsAGamePictureOnlyAfterItsPaletteIsRealised) {
  setVirtualDisplay(DisplayMode{1024, 768, 8});
  auto table = test::gameTable();
  Dib dib(3, 1, 8, false, table);
  dib.row(0)[0] = 40;
  dib.row(0)[1] = 200;
  dib.row(0)[2] = 255;  // a static colour: white
  // Builds the colour in the 0xRRGGBB form that pixel() returns.
  auto colourOf = [&](int i) {
    return (uint32_t{table[i].rgbRed} << 16) | (uint32_t{table[i].rgbGreen} << 8) | table[i].rgbBlue;
  };
  HDC dc = getDC(top);
  bitBlt(dc, 0, 0, 3, 1, dib.dc, 0, 0, SRCCOPY);
  EXPECT_NE(pixel(0, 0), colourOf(40)) << "the system palette does not hold the game's colours yet";
  EXPECT_EQ(pixel(2, 0), 0xFFFFFFu);

  LOGPALETTE lp;
  lp.palNumEntries = 256;
  // Palette entry i gets colour i of the surface's table, so once it is realised the surface's
  // colours have exact matches on the screen.
  for (int i = 0; i < 256; ++i)
    lp.palPalEntry[i] = PALETTEENTRY{table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, PC_NOCOLLAPSE};
  HPALETTE pal = createPalette(&lp);
  HPALETTE old = selectPalette(dc, pal, 0);
  realizePalette(dc);
  bitBlt(dc, 0, 0, 3, 1, dib.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(pixel(0, 0), colourOf(40));
  EXPECT_EQ(pixel(1, 0), colourOf(200));
  selectPalette(dc, old, 0);
  releaseDC(top, dc);
  deleteObject(pal);
}

TEST(PaletteDib, PaletteColoursTableIsCopiedAtCreation) {
  LOGPALETTE lp;
  lp.palNumEntries = 2;
  lp.palPalEntry[0] = PALETTEENTRY{0, 0, 0, 0};
  lp.palPalEntry[1] = PALETTEENTRY{0x11, 0x22, 0x33, 0};
  HPALETTE pal = createPalette(&lp);
  HDC dc = createCompatibleDC(nullptr);
  selectPalette(dc, pal, 0);
  BITMAPINFO info;
  info.bmiHeader.biWidth = 1;
  info.bmiHeader.biHeight = 1;
  info.bmiHeader.biBitCount = 8;
  info.bmiHeader.biClrUsed = 2;
  // With DIB_PAL_COLORS the colour table holds 16-bit indices into the palette selected in the
  // context, not colours. They are swapped here, so table entry 0 must take palette entry 1 (0x11,
  // 0x22, 0x33) and entry 1 the black one.
  auto* indices = reinterpret_cast<WORD*>(info.bmiColors);
  indices[0] = 1;
  indices[1] = 0;
  void* bits = nullptr;
  HBITMAP dib = createDIBSection(dc, &info, DIB_PAL_COLORS, &bits, nullptr, 0);
  ASSERT_NE(dib, nullptr);
  // Changed after the bitmap was made: a table that still followed the palette would give red 0xFF
  // in entry 0 instead of 0x11.
  PALETTEENTRY later{0xFF, 0xFF, 0xFF, 0};
  setPaletteEntries(pal, 1, 1, &later);
  HGDIOBJ old = selectObject(dc, static_cast<HGDIOBJ>(dib));
  RGBQUAD table[2];
  ASSERT_EQ(getDIBColorTable(dc, 0, 2, table), 2u);
  EXPECT_EQ(table[0].rgbRed, 0x11);
  EXPECT_EQ(table[0].rgbBlue, 0x33);
  EXPECT_EQ(table[1].rgbRed, 0);
  selectObject(dc, old);
  deleteDC(dc);
  deleteObject(dib);
  deleteObject(pal);
}

TEST(PaletteDib, StockPaletteHoldsTheTwentyStaticColours) {
  PALETTEENTRY e[20];
  ASSERT_EQ(getPaletteEntries(static_cast<HPALETTE>(getStockObject(DEFAULT_PALETTE)), 0, 20, e), 20u);
  // Written as 0xRRGGBB for reading, not in COLORREF's own order with red in the low byte; the
  // loop packs the entries the same way before comparing.
  const COLORREF expected[20] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080,
                                 0xC0C0C0, 0xC0DCC0, 0xA6CAF0, 0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000,
                                 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  for (int i = 0; i < 20; ++i) {
    COLORREF hex = (COLORREF{e[i].peRed} << 16) | (COLORREF{e[i].peGreen} << 8) | e[i].peBlue;
    EXPECT_EQ(hex, expected[i]) << "entry " << i;
  }
}

}  // namespace
}  // namespace plat
