// A frame's changed areas copied into a window in one call: on the screen as
// the call returns, the same pixels in the window's picture and in what the
// screen shows, at the window's place and within its clipping; after other
// drawing of the same context, shown only with it at the release.
#include <gtest/gtest.h>

#include <vector>

#include "DibFixture.h"
#include "plat/display.h"
#include "plat/window.h"

namespace plat {
namespace {

using test::Dib;

LRESULT plainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return defWindowProc(hwnd, message, wParam, lParam);
}

constexpr int kW = 160, kH = 40;

class WindowAreas : public ::testing::Test {
 protected:
  void SetUp() override {
    static bool registered = [] {
      WindowClass wc;
      wc.className = "GfxAreasWindow";
      wc.windowProc = plainProc;
      return registerClass(wc) != 0;
    }();
    ASSERT_TRUE(registered);
    top = createWindow(0, "GfxAreasWindow", "top", WS_POPUP | WS_VISIBLE, 0, 0, kW, kH, nullptr, nullptr, nullptr,
                       nullptr);
    ASSERT_NE(top, nullptr);
    // Every pixel of the source its own colour along a row: a pixel copied
    // from the wrong place shows.
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) source.row(y)[x] = static_cast<uint8_t>(10 + (x + 3 * y) % 236);
  }
  void TearDown() override {
    destroyWindow(top);
    setVirtualDisplay(DisplayMode{});
  }
  std::vector<uint32_t> live() {
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    readWindowPixels(top, &px, &w, &h);
    return px;
  }
  std::vector<uint32_t> shown() {
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    readPresentedPixels(top, &px, &w, &h);
    return px;
  }
  // The window's picture after plain copies of the same areas (a window of its own).
  std::vector<uint32_t> byBitBlts(const std::vector<RECT>& areas, int dx, int dy) {
    HWND other = createWindow(0, "GfxAreasWindow", "other", WS_POPUP | WS_VISIBLE, 0, 0, kW, kH, nullptr, nullptr,
                              nullptr, nullptr);
    HDC dc = getDC(other);
    for (const RECT& a : areas)
      bitBlt(dc, a.left + dx, a.top + dy, a.right - a.left, a.bottom - a.top, source.dc, a.left, a.top, SRCCOPY);
    releaseDC(other, dc);
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    readWindowPixels(other, &px, &w, &h);
    destroyWindow(other);
    return px;
  }
  HWND top = nullptr;
  Dib source{kW, kH, 8};
};

// Wide areas (whole steps of 64 pixels and a masked end) and narrow ones (a
// look-up a pixel), on a 32-bit screen and on an 8-bit one (colours mapped
// through the system palette, another path of the copy).
TEST_F(WindowAreas, AreasAreShownAsTheCallReturnsAsPlainCopiesWouldDrawThem) {
  const std::vector<RECT> areas = {{0, 0, 100, 7}, {3, 9, 8, 30}, {120, 12, 157, 39}, {40, 20, 41, 21}};
  for (const int bits : {32, 8}) {
    SCOPED_TRACE(bits);
    setVirtualDisplay(DisplayMode{1024, 768, bits});
    const std::vector<uint32_t> blank = live();
    const std::vector<uint32_t> expected = byBitBlts(areas, 2, 1);
    ASSERT_NE(expected, blank);
    HDC dc = getDC(top);
    ASSERT_TRUE(bitBltAreas(dc, 2, 1, source.dc, areas.data(), areas.size()));
    EXPECT_EQ(live(), expected);
    EXPECT_EQ(shown(), expected) << "shown before the release";
    releaseDC(top, dc);
    EXPECT_EQ(shown(), expected);
    // Blank again for the next screen.
    HDC clear = getDC(top);
    patBlt(clear, 0, 0, kW, kH, BLACKNESS);
    releaseDC(top, clear);
  }
}

// Rows wider than a step of 64 pixels, as a frame's dirty areas mostly are:
// every end past the whole steps, from 1 to 63 pixels, at several starts in
// the row and on several row counts, drawn as copies one column wide would
// draw it (a look-up a pixel), nothing beside the area touched, in the
// window's picture and in what the screen shows. (The case above compares
// with plain copies, which take the same steps as the areas.)
TEST_F(WindowAreas, EveryEndOfAWideRowIsDrawnAsAPixelByPixelCopyWould) {
  setVirtualDisplay(DisplayMode{1024, 768, 32});
  for (const int rows : {1, 3, 37}) {
    for (int width = 65; width < 128; ++width) {
      SCOPED_TRACE(testing::Message() << rows << " rows of " << width);
      HDC clear = getDC(top);
      patBlt(clear, 0, 0, kW, kH, BLACKNESS);
      releaseDC(top, clear);
      const int left = width % 7;  // the areas start anywhere in a row
      const RECT area{left, 1, left + width, 1 + rows};
      std::vector<RECT> columns;
      for (int x = area.left; x < area.right; ++x) columns.push_back(RECT{x, area.top, x + 1, area.bottom});
      const std::vector<uint32_t> expected = byBitBlts(columns, 0, 0);
      HDC dc = getDC(top);
      ASSERT_TRUE(bitBltAreas(dc, 0, 0, source.dc, &area, 1));
      releaseDC(top, dc);
      ASSERT_EQ(live(), expected);
      ASSERT_EQ(shown(), expected);
    }
  }
}

// A child draws at its place and only within its client area, in both pictures.
TEST_F(WindowAreas, AChildsAreasLandAtItsPlaceClippedToIt) {
  HWND child = createWindow(0, "GfxAreasWindow", "child", WS_CHILD | WS_VISIBLE, 50, 10, 70, 20, top, nullptr,
                            nullptr, nullptr);
  ASSERT_NE(child, nullptr);
  HDC dc = getDC(child);
  const RECT area{0, 0, kW, kH};
  ASSERT_TRUE(bitBltAreas(dc, 0, 0, source.dc, &area, 1));
  const std::vector<uint32_t> now = live(), screen = shown();
  releaseDC(child, dc);
  EXPECT_EQ(screen, now);
  const std::vector<uint32_t> expected = byBitBlts({RECT{0, 0, 70, 20}}, 50, 10);
  EXPECT_EQ(now, expected);
}

// Areas after a move of the window land at its new place.
TEST_F(WindowAreas, AreasAfterTheWindowMovedLandAtItsNewPlace) {
  HWND child = createWindow(0, "GfxAreasWindow", "child", WS_CHILD | WS_VISIBLE, 50, 10, 70, 20, top, nullptr,
                            nullptr, nullptr);
  HDC dc = getDC(child);
  const RECT area{0, 0, 40, 5};
  ASSERT_TRUE(bitBltAreas(dc, 0, 0, source.dc, &area, 1));
  moveWindow(child, 5, 2, 70, 20, 0);
  // The move's own painting is the parent's; what counts is the second copy's place.
  HDC clear = getDC(top);
  patBlt(clear, 0, 0, kW, kH, BLACKNESS);
  releaseDC(top, clear);
  ASSERT_TRUE(bitBltAreas(dc, 0, 0, source.dc, &area, 1));
  releaseDC(child, dc);
  EXPECT_EQ(shown(), byBitBlts({area}, 5, 2));
}

// What the context drew before the call is shown with the areas at the
// release, never the areas alone before it.
TEST_F(WindowAreas, AfterOtherDrawingTheAreasWaitForTheRelease) {
  const std::vector<uint32_t> before = shown();
  HDC dc = getDC(top);
  patBlt(dc, 0, 30, kW, 10, WHITENESS);
  const RECT area{0, 0, 64, 8};
  ASSERT_TRUE(bitBltAreas(dc, 0, 0, source.dc, &area, 1));
  EXPECT_EQ(shown(), before) << "half a frame shown";
  const std::vector<uint32_t> drawn = live();
  releaseDC(top, dc);
  EXPECT_EQ(shown(), drawn);
  EXPECT_EQ(drawn[static_cast<size_t>(35) * kW + 3] & 0xFFFFFF, 0xFFFFFFu);
}

}  // namespace
}  // namespace plat
