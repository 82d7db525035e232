// What the X screen shows: the presented picture of each window, frame
// included; drawing from another thread shown while the owner only waits, and
// never half drawn.
#include <thread>

#include "SdlFixture.h"
#include "plat/gdi.h"
#include "plat/thread.h"

namespace plat::test {
namespace {

class SdlDraw : public SdlDisplay {};

TEST_F(SdlDraw, TheScreenShowsThePresentedPictureFrameIncluded) {
  HWND window = topLevel("picture", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 30, 40, 160, 100);
  ASSERT_NE(window, nullptr);
  HDC dc = getDC(window);
  HBRUSH red = createSolidBrush(rgb(230, 20, 20));
  RECT box{10, 10, 60, 40};
  ASSERT_NE(fillRect(dc, &box, red), 0);
  releaseDC(window, dc);
  deleteObject(red);
  ASSERT_TRUE(x.waitForFocusedWindow("picture"));

  std::vector<uint32_t> shown;
  int w = 0, h = 0;
  ASSERT_TRUE(readPresentedPixels(window, &shown, &w, &h));
  RECT frame;
  ASSERT_TRUE(getWindowRect(window, &frame));
  ASSERT_EQ(w, frame.right - frame.left);
  // The X server draws when it gets to it: the same picture within the time-out.
  bool same = waitUntil([&] {
    std::vector<uint32_t> screen;
    int sw = 0, sh = 0;
    if (!x.screenshot(&screen, &sw, &sh)) return false;
    for (int y = 0; y < h; ++y)
      for (int xx = 0; xx < w; ++xx)
        if ((screen[static_cast<size_t>(y + frame.top) * sw + xx + frame.left] & 0xFFFFFF) !=
            (shown[static_cast<size_t>(y) * w + xx] & 0xFFFFFF))
          return false;
    return true;
  });
  EXPECT_TRUE(same) << "the window on the X screen differs from its presented picture";
  POINT inside{20, 20};
  ASSERT_TRUE(clientToScreen(window, &inside));
  EXPECT_EQ(shown[static_cast<size_t>(inside.y - frame.top) * w + (inside.x - frame.left)] & 0xFFFFFF, 0xE61414u);
  EXPECT_EQ(shown[static_cast<size_t>(5) * w + 40] & 0xFFFFFF, getSysColor(COLOR_ACTIVECAPTION) == rgb(0, 0, 128) ? 0x000080u : 0u)
      << "the caption of an active window";
  destroyWindow(window);
}

TEST_F(SdlDraw, AnotherThreadsDrawingIsShownWhileTheOwnerWaitsAndNeverHalfDrawn) {
  HWND top = topLevel("host", WS_POPUP | WS_VISIBLE, 10, 10, 200, 150);
  ASSERT_NE(top, nullptr);
  HWND child = createWindow(0, "SdlTestWindow", "game", WS_CHILD | WS_VISIBLE, 50, 40, 80, 60, top, nullptr, nullptr, nullptr);
  ASSERT_NE(child, nullptr);
  ASSERT_TRUE(x.waitForFocusedWindow("host"));
  POINT topHalf{10, 10}, bottomHalf{10, 50};
  ASSERT_TRUE(clientToScreen(child, &topHalf));
  ASSERT_TRUE(clientToScreen(child, &bottomHalf));

  const ThreadId owner = currentThreadId();
  bool halfHidden = false, wholeShown = false;
  std::thread drawer([&] {
    HDC dc = getDC(child);
    HBRUSH blue = createSolidBrush(rgb(0, 0, 255));
    RECT upper{0, 0, 80, 30}, lower{0, 30, 80, 60};
    fillRect(dc, &upper, blue);
    // Not released yet: the screen must not show the half frame.
    std::vector<uint32_t> shown;
    int w = 0, h = 0;
    halfHidden = readPresentedPixels(top, &shown, &w, &h) && (shown[static_cast<size_t>(50) * w + 60] & 0xFFFFFF) != 0x0000FF;
    fillRect(dc, &lower, blue);
    releaseDC(child, dc);
    deleteObject(blue);
    // The owner sits in getMessage meanwhile; the SDL thread shows the frame.
    wholeShown = screenShows(topHalf.x, topHalf.y, 0x0000FF) && screenShows(bottomHalf.x, bottomHalf.y, 0x0000FF);
    (void)postThreadMessage(owner, WM_QUIT, 0, 0);
  });
  MSG msg;
  while (getMessage(&msg, nullptr, 0, 0) > 0) dispatchMessage(&msg);
  drawer.join();
  EXPECT_TRUE(halfHidden) << "a context not yet released showed its drawing";
  EXPECT_TRUE(wholeShown) << "the other thread's drawing never reached the screen";
  destroyWindow(top);
}

}  // namespace
}  // namespace plat::test
