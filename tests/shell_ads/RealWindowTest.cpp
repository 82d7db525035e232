// A banner clicked the way a person clicks it: Xvfb (started and stopped here
// by its id), the ad page in a real window on plat's SDL2 backend (the
// ad_window helper), the screen read back with ImageMagick's import, and a
// real click from xdotool. The banner shows, the ad server records the click
// with the member's cookie, and the advertiser's page reaches the browser.
#include <gtest/gtest.h>

#include "AdTestShell.h"
#include "XServer.h"

namespace shell_ads_test {
namespace {

class RealWindowTest : public AdTest {};

TEST_F(RealWindowTest, ABannerClickedWithTheMouseGoesThroughToTheAdvertiser) {
  if (!zevtest::XServer::toolsPresent()) GTEST_SKIP() << "Xvfb, xdotool or import missing";
  zevtest::XServer x;
  ASSERT_TRUE(x.start()) << "no Xvfb display could be started";

  shell_test::EnvironmentOverride backend("ZEV_DISPLAY", std::string("sdl"));
  shell_test::EnvironmentOverride opener("ZEV_LINK_OPENER", home_ / "opener.sh");
  home_.makeFolder("window-shell");
  PeerProcess window({ZEV_AD_WINDOW, server_.Address(), home_ / "window-shell"}, home_ / "window.out");

  // The window's two banners: red, where the grey placeholders were.
  int left = 0, top = 0, right = -1, bottom = -1, red = 0;
  const bool shown = html_net::Eventually([&] {
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    if (!x.screenshot(&pixels, &width, &height)) return false;
    red = 0;
    left = width, top = height, right = -1, bottom = -1;
    for (int y = 0; y < height; ++y)
      for (int xx = 0; xx < width; ++xx)
        if ((pixels[size_t(y) * width + xx] & 0xFFFFFF) == 0xFF0000) {
          ++red;
          if (red <= 120 * 30) left = std::min(left, xx), top = std::min(top, y), right = std::max(right, xx),
                                 bottom = std::max(bottom, y);
        }
    return red == 2 * 120 * 30;
  }, 30);
  ASSERT_TRUE(shown) << "the banners never showed in the window (" << red << " red pixels)";

  // A real click in the middle of the first banner.
  ASSERT_TRUE(x.xdotool({"mousemove", std::to_string((left + right) / 2), std::to_string((top + bottom) / 2)}));
  ASSERT_TRUE(x.xdotool({"click", "1"}));
  ASSERT_TRUE(html_net::Eventually([&] { return !server_.Records("click").empty(); }, 20)) << "no click-through";
  const auto click = server_.Records("click")[0];
  EXPECT_EQ(click[1], "1");
  EXPECT_EQ(click[2], "zevad=member1");
  EXPECT_TRUE(html_net::Eventually([&] {
    return ReadFile(home_ / "opened.txt").find("http://advertiser.example/ad1") != std::string::npos;
  }, 20)) << "the advertiser's page never reached the browser";
}

}  // namespace
}  // namespace shell_ads_test
