// Scroll bars, scrolling pixels, redrawing with flags; the middle button and
// the wheel; palette messages on a palette screen; waits that end once a send
// was served.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "plat/display.h"
#include "plat/gdi.h"
#include "plat/input.h"
#include "plat/scroll.h"
#include "plat/thread.h"
#include "recording_window.h"

namespace {

using namespace plat;

// Drives windows through the plat calls and judges them by return values, by pixels read back and
// by the messages that recordingProc logs. The Scrolling fixture gives its tests a fresh popup;
// the palette and wait tests make windows of their own. The log is one object for the whole
// process, so the setup first drains the queue, which dispatches what creating the window left
// there, and only then clears the log; in the other order those messages would be counted too.
class Scrolling : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ensureClass("ScrollWindow");
    // A popup without border or caption, so its client area starts as the full 216 pixels, and a
    // bar 16 pixels wide leaves 200.
    window = createWindow(0, "ScrollWindow", "s", WS_POPUP | WS_VISIBLE, 0, 0, 216, 216, nullptr, nullptr, nullptr, nullptr);
    test::drainQueue();
    test::MessageLog::instance().clear();
  }
  void TearDown() override { destroyWindow(window); }
  SCROLLINFO info(UINT mask, int min, int max, UINT page, int pos) {
    SCROLLINFO s;
    s.fMask = mask;
    s.nMin = min;
    s.nMax = max;
    s.nPage = page;
    s.nPos = pos;
    return s;
  }
  int clientWidth() {
    RECT r;
    getClientRect(window, &r);
    return r.right;
  }
  HWND window = nullptr;
};

// The cases build on one another, because the window keeps its scroll state between them: the two
// SIF_POS rows rely on the range and page of the first. There 0..999 with a page of 200 gives a
// last position of 999 - 200 + 1 = 800, so 5000 is cut to 800 and -5 is raised to 0. A range of
// 0..99 holds 100 units, fewer than the page, which leaves nothing to scroll.
TEST_F(Scrolling, TheBarShowsOnlyWhenThereIsSomethingToScroll) {
  struct Case {
    const char* what;
    UINT mask;
    int max;
    UINT page;
    int pos;
    bool shown;
    int expectedPos;
  } cases[] = {
      {"a long page shows the bar", SIF_RANGE | SIF_PAGE | SIF_POS, 999, 200, 50, true, 50},
      {"the position stops at max - page + 1", SIF_POS, 999, 200, 5000, true, 800},
      {"and at min", SIF_POS, 999, 200, -5, true, 0},
      {"a page that fits hides it", SIF_RANGE | SIF_PAGE, 99, 200, 0, false, 0},
      {"unless asked to keep it greyed", SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL, 99, 200, 0, true, 0},
  };
  for (const Case& c : cases) {
    SCROLLINFO s = info(c.mask, 0, c.max, c.page, c.pos);
    const int pos = setScrollInfo(window, SB_VERT, &s, 1);
    EXPECT_EQ(pos, c.expectedPos) << c.what;
    EXPECT_EQ((getWindowLongPtr(window, GWL_STYLE) & WS_VSCROLL) != 0, c.shown) << c.what;
    // The width changes in three cases: 216 to 200 in the first, back to 216 in the fourth and to
    // 200 again in the fifth, hence at least three WM_SIZE below.
    EXPECT_EQ(clientWidth(), c.shown ? 200 : 216) << c.what << ": the bar takes its width";
    SCROLLINFO read;
    read.fMask = SIF_ALL;
    ASSERT_TRUE(getScrollInfo(window, SB_VERT, &read));
    EXPECT_EQ(read.nPos, c.expectedPos) << c.what;
    EXPECT_EQ(read.nTrackPos, c.expectedPos) << c.what;
  }
  // Each change of the client size was told.
  EXPECT_GE(test::MessageLog::instance().count(window, WM_SIZE), 3u);
  // A cbSize too small for the structure makes the call fail.
  SCROLLINFO bad;
  bad.cbSize = 4;
  EXPECT_FALSE(getScrollInfo(window, SB_VERT, &bad));
  EXPECT_TRUE(showScrollBar(window, SB_BOTH, 0));
  EXPECT_EQ(clientWidth(), 216);
  EXPECT_EQ(setScrollPos(window, SB_HORZ, 3, 0), 0);
}

TEST_F(Scrolling, ScrollWindowMovesThePixelsAndInvalidatesTheStrip) {
  HDC dc = getDC(window);
  for (int y = 0; y < 216; ++y) {
    // Row y gets the red value y, at most 215, so it fits a byte and a moved pixel tells which row
    // it came from. The pixels read back hold red in bits 16 to 23.
    HBRUSH brush = createSolidBrush(rgb(static_cast<BYTE>(y), 0, 0));
    RECT row{0, y, 216, y + 1};
    fillRect(dc, &row, brush);
    deleteObject(brush);
  }
  releaseDC(window, dc);
  // Drops any update region still pending, so that what getUpdateRect reports next comes from the
  // scroll alone.
  validateRect(window, nullptr);
  ASSERT_TRUE(scrollWindow(window, 0, -24, nullptr, nullptr));
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  ASSERT_TRUE(readWindowPixels(window, &pixels, &w, &h));
  EXPECT_EQ(pixels[static_cast<size_t>(10) * w + 5], 34u << 16) << "row 34 moved up to row 10";
  RECT update;
  ASSERT_TRUE(getUpdateRect(window, &update, 0));
  EXPECT_EQ(update.top, 216 - 24) << "the strip uncovered at the bottom";
  EXPECT_EQ(update.bottom, 216);
  EXPECT_EQ(update.left, 0);
  // Without this the bottom strip would stay in the update region, and its bounding box would
  // reach right to 216 instead of 10.
  validateRect(window, nullptr);
  ASSERT_TRUE(scrollWindow(window, 10, 0, nullptr, nullptr));
  ASSERT_TRUE(getUpdateRect(window, &update, 0));
  EXPECT_EQ(update.left, 0);
  EXPECT_EQ(update.right, 10);
}

TEST_F(Scrolling, RedrawWindowInvalidatesValidatesAndPaintsAtOnce) {
  HWND clipping = createWindow(0, "ScrollWindow", "c", WS_POPUP | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, 100, 100,
                               nullptr, nullptr, nullptr, nullptr);
  HWND child = test::makeChild("ScrollWindow", clipping, 10, 10, 20, 20);
  test::drainQueue();
  test::MessageLog::instance().clear();
  // The rectangle ends at 15 and the child starts at 10, so they overlap in a 5 by 5 corner; the
  // child misses the first paint because of WS_CLIPCHILDREN, not because it lies outside.
  // RDW_UPDATENOW paints before redrawWindow returns, so the counts are read without draining the
  // queue.
  RECT part{5, 5, 15, 15};
  ASSERT_TRUE(redrawWindow(clipping, &part, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW));
  EXPECT_EQ(test::MessageLog::instance().count(clipping, WM_PAINT), 1u) << "painted at once";
  EXPECT_EQ(test::MessageLog::instance().count(child, WM_PAINT), 0u) << "a clipped child is not reached";
  ASSERT_TRUE(redrawWindow(clipping, &part, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW));
  EXPECT_EQ(test::MessageLog::instance().count(child, WM_PAINT), 1u) << "with RDW_ALLCHILDREN it is";
  RECT update;
  ASSERT_TRUE(redrawWindow(clipping, nullptr, nullptr, RDW_INVALIDATE));
  EXPECT_TRUE(getUpdateRect(clipping, &update, 0));
  ASSERT_TRUE(redrawWindow(clipping, nullptr, nullptr, RDW_VALIDATE));
  EXPECT_FALSE(getUpdateRect(clipping, &update, 0));
  // The window was just validated, so the WM_PAINT peeked next can only come from this flag.
  ASSERT_TRUE(redrawWindow(clipping, nullptr, nullptr, RDW_INTERNALPAINT));
  MSG msg;
  ASSERT_TRUE(peekMessage(&msg, clipping, WM_PAINT, WM_PAINT, PM_NOREMOVE)) << "a paint with nothing invalid";
  test::drainQueue();
  int dummy = 0;
  EXPECT_FALSE(redrawWindow(clipping, nullptr, &dummy, RDW_INVALIDATE)) << "regions are not taken";
  destroyWindow(clipping);
}

TEST_F(Scrolling, MiddleButtonAndWheelMessages) {
  HWND child = test::makeChild("ScrollWindow", window, 10, 10, 50, 50);
  setFocus(child);
  test::drainQueue();
  test::MessageLog::instance().clear();
  ASSERT_TRUE(injectMouseButton(child, 5, 6, MouseButton::middle, true));
  ASSERT_TRUE(injectMouseButton(child, 5, 6, MouseButton::middle, false));
  ASSERT_TRUE(injectMouseWheel(child, 5, 6, -WHEEL_DELTA));
  test::drainQueue();
  EXPECT_EQ(test::MessageLog::instance().codes(child, {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MOUSEWHEEL}),
            (std::vector<UINT>{WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MOUSEWHEEL}));
  for (const auto& m : test::MessageLog::instance().all()) {
    if (m.message == WM_MBUTTONDOWN) {
      EXPECT_NE(m.wParam & MK_MBUTTON, 0u);
    }
    // The parent logs a wheel message too, so the check is narrowed to the child. The cast to
    // int16_t brings back the sign: as an unsigned word -120 reads 65416. The x is 0 for the
    // window, plus 10 for the child, plus 5 for the point.
    if (m.message == WM_MOUSEWHEEL && m.hwnd == child) {
      EXPECT_EQ(static_cast<int16_t>(hiWord(m.wParam)), -WHEEL_DELTA);
      EXPECT_EQ(static_cast<int16_t>(loWord(static_cast<uintptr_t>(m.lParam))), 15) << "screen coordinates";
    }
  }
  EXPECT_EQ(test::MessageLog::instance().count(window, WM_MOUSEWHEEL), 1u) << "the default hands it to the parent";
}

// The display mode is shared by the whole process, so the default is put back after the palette
// part.
TEST(PaletteMessages, OnAPaletteScreenWindowsHearOfPalettes) {
  setVirtualDisplay(DisplayMode{640, 480, 8});
  test::ensureClass("PaletteWindow");
  HWND first = test::makeTopLevel("PaletteWindow");
  HWND second = test::makeTopLevel("PaletteWindow");
  test::drainQueue();
  test::MessageLog::instance().clear();
  setActiveWindow(first);
  EXPECT_EQ(test::MessageLog::instance().count(first, WM_QUERYNEWPALETTE), 1u) << "the window being activated";
  LOGPALETTE palette{};
  palette.palVersion = 0x300;
  palette.palNumEntries = 256;
  for (int i = 0; i < 256; ++i) palette.palPalEntry[i] = PALETTEENTRY{static_cast<BYTE>(i), 7, static_cast<BYTE>(255 - i), 0};
  HPALETTE made = createPalette(&palette);
  HDC dc = getDC(first);
  selectPalette(dc, made, 0);
  EXPECT_GT(realizePalette(dc), 0u);
  releaseDC(first, dc);
  test::drainQueue();
  // Each WM_PALETTECHANGED overwrites the flag, so the last one a window got decides. The window
  // that caused the change is expected to hear of it as well.
  for (HWND hwnd : {first, second}) {
    bool heard = false;
    for (const auto& m : test::MessageLog::instance().all())
      if (m.hwnd == hwnd && m.message == WM_PALETTECHANGED) heard = m.wParam == reinterpret_cast<WPARAM>(first);
    EXPECT_TRUE(heard) << "every top-level window, told which one changed it";
  }
  destroyWindow(first);
  destroyWindow(second);
  deleteObject(made);
  // A true-colour screen has no palette messages.
  setVirtualDisplay(DisplayMode{});
  HWND plain = test::makeTopLevel("PaletteWindow");
  test::MessageLog::instance().clear();
  // Dropping the activation first makes the next call a real change, even if the new window was
  // already active.
  setActiveWindow(nullptr);
  setActiveWindow(plain);
  EXPECT_EQ(test::MessageLog::instance().count(plain, WM_QUERYNEWPALETTE), 0u);
  destroyWindow(plain);
}

// The sender blocks until this thread serves its message, which happens inside waitForMessage. The
// wait then returns false, as it would on a timeout, so the elapsed time has to tell the two
// apart.
TEST(Waiting, WaitForMessageReturnsOnceAnotherThreadsSendWasServed) {
  test::ensureClass("WaitWindow");
  HWND window = test::makeTopLevel("WaitWindow");
  // Also takes a leftover wake, which could end the long wait before the send arrives.
  test::drainQueue();
  std::thread sender([window] { sendMessage(window, WM_USER + 7, 0, 0); });
  const auto start = std::chrono::steady_clock::now();
  // Nothing is posted: only the send can end the wait before its 20 s.
  EXPECT_FALSE(waitForMessage(20000));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(test::MessageLog::instance().count(window, WM_USER + 7), 1u) << "the wait ended before the send";
  // Should the wait have ended for anything else, the send is still served
  // (within a bound) so that a failure fails rather than hangs on the join.
  const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (test::MessageLog::instance().count(window, WM_USER + 7) == 0 && std::chrono::steady_clock::now() < bound)
    (void)waitForMessage(100);
  sender.join();
  destroyWindow(window);
}

}  // namespace
