// Display modes on a real screen: the desktop's own mode is reported; a
// changed mode shows the windows full screen at that size, scaled to fit with
// bars where the shapes differ, and a click lands where the picture shows it.
#include "SdlFixture.h"
#include "plat/gdi.h"
#include "plat/metrics.h"

namespace plat::test {
namespace {

class SdlModes : public SdlDisplay {
 protected:
  void SetUp() override { startScreen(1280, 960); }
};

TEST_F(SdlModes, AChangedModeIsShownFullScreenAndClicksAreMappedBack) {
  EXPECT_EQ(getDisplayMode(), (DisplayMode{1280, 960, 32})) << "the X screen's own mode";
  EXPECT_EQ(getSystemMetrics(SM_CXSCREEN), 1280);
  HWND window = topLevel("full", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480);
  ASSERT_NE(window, nullptr);
  HWND target = createWindow(0, "SdlTestWindow", "", WS_CHILD | WS_VISIBLE, 100, 100, 50, 50, window, nullptr, nullptr, nullptr);
  ASSERT_NE(target, nullptr);
  HDC dc = getDC(window);
  HBRUSH green = createSolidBrush(rgb(0, 200, 0));
  RECT all{0, 0, 640, 480};
  fillRect(dc, &all, green);
  releaseDC(window, dc);
  deleteObject(green);
  ASSERT_TRUE(x.waitForFocusedWindow("full"));

  struct Case {
    DisplayMode mode;
    double scale;  // of the virtual screen on the X screen
    int barTop;    // the bar above the picture
  } cases[] = {
      {{640, 480, 32}, 2.0, 0},    // the same shape: no bars
      {{800, 500, 32}, 1.6, 80},   // wider: bars above and below
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(changeDisplayMode(c.mode)) << c.mode.width;
    EXPECT_EQ(getDisplayMode(), c.mode);
    RECT work;
    ASSERT_TRUE(systemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_EQ(work.right, c.mode.width);
    // The window's pixel (120, 130) of the virtual screen, on the X screen.
    const int sx = static_cast<int>(120 * c.scale) + 1, sy = c.barTop + static_cast<int>(130 * c.scale) + 1;
    EXPECT_TRUE(screenShows(sx, sy, 0x00C800)) << "the picture, scaled";
    if (c.barTop) {
      EXPECT_TRUE(screenShows(640, c.barTop / 2, 0x000000)) << "the bar above";
    }
    Recorder::instance().clear();
    ASSERT_TRUE(x.xdotool({"mousemove", "--sync", std::to_string(sx), std::to_string(sy), "click", "1"}));
    ASSERT_TRUE(pumpUntil([] { return !Recorder::instance().of(WM_LBUTTONDOWN).empty(); })) << c.mode.width;
    const Seen down = Recorder::instance().of(WM_LBUTTONDOWN)[0];
    EXPECT_EQ(down.hwnd, target);
    EXPECT_NEAR(static_cast<int16_t>(loWord(static_cast<uintptr_t>(down.lParam))), 20, 1);
    EXPECT_NEAR(static_cast<int16_t>(hiWord(static_cast<uintptr_t>(down.lParam))), 30, 1);
  }
  restoreDisplayMode();
  EXPECT_EQ(getDisplayMode(), (DisplayMode{1280, 960, 32}));
  // Back on the desktop: the window at its own place, unscaled.
  ASSERT_TRUE(x.waitForFocusedWindow("full"));
  EXPECT_TRUE(screenShows(121, 131, 0x00C800));
  Recorder::instance().clear();
  ASSERT_TRUE(x.xdotool({"mousemove", "--sync", "120", "130", "click", "1"}));
  ASSERT_TRUE(pumpUntil([] { return !Recorder::instance().of(WM_LBUTTONDOWN).empty(); }));
  EXPECT_EQ(Recorder::instance().of(WM_LBUTTONDOWN)[0].lParam, static_cast<LPARAM>(makeLong(20, 30)));
  destroyWindow(window);
}

}  // namespace
}  // namespace plat::test
