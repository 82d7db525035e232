// The page viewer in a real window: Xvfb (started and stopped here by its
// id), the viewer started with DISPLAY set and no backend named (so it picks
// its SDL2 backend itself), real X input from xdotool, the screen
// read back with ImageMagick's import. A page of numbered lines is shown, and
// Page Down moves it up by the window's height less 24 pixels, a click on
// the scroll bar's down arrow by 24 more.
#include <gtest/gtest.h>

#include "../NetPeers.h"
#include "ChildProgram.h"
#include "XServer.h"

namespace html::test {
namespace {

struct Shot {
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x] & 0xFFFFFF; }
};

TEST(ViewerWindowTest, PageDownScrollsThePageInARealWindow) {
  if (!zevtest::XServer::toolsPresent()) GTEST_SKIP() << "Xvfb, xdotool or import missing";
  std::string folder = html_net::CaseFolder();
  std::string page = folder + "/lines.html";
  std::string text = "<body bgcolor=white>";
  for (int i = 0; i < 80; ++i) text += "Line number " + std::to_string(i) + " of the page<br>";
  html_net::WriteFile(page, text + "</body>");

  zevtest::XServer x;
  ASSERT_TRUE(x.start()) << "no Xvfb display could be started";

  zevtest::ChildProgram viewer;
  // Started as a person starts it: DISPLAY set, no backend named.
  ASSERT_TRUE(viewer.start({ZEV_PAGEVIEW, "--size", "400x300", page}, "", {"ZEV_DISPLAY"}));
  auto shot = [&] {
    Shot s;
    x.screenshot(&s.pixels, &s.width, &s.height);
    return s;
  };
  // The window at (40, 40), 400 x 300 with its frame. Its page's rows are
  // the white run of a column right of the text, between the title bar and
  // the bottom edge of the frame (the bare screen is black); the page is
  // drawn when there is dark text on them, and stays the same.
  int top = 0, height = 0;
  auto drawn = [&](const Shot& s) {
    if (!s.width) return false;
    int bottom = top = 0;
    for (int y = 200; y > 40 && s.At(300, y) == 0xFFFFFF; --y) top = y;
    for (int y = 200; y < 340 && s.At(300, y) == 0xFFFFFF; ++y) bottom = y + 1;
    height = bottom - top;
    int text = 0;
    for (int y = top; y < bottom; ++y)
      for (int xx = 40; xx < 440; ++xx) {
        const uint32_t p = s.At(xx, y);
        text += (p >> 16) < 0x40 && ((p >> 8) & 0xFF) < 0x40 && (p & 0xFF) < 0x40;
      }
    return height > 200 && text > 500;
  };
  Shot before;
  ASSERT_TRUE(html_net::Eventually([&] {
    Shot a = shot();
    if (!drawn(a)) return false;
    Shot b = shot();
    before = b;
    return a.pixels == b.pixels;
  }, 30)) << "the viewer's window never showed the page";

  // Real input: the window takes the keyboard, the pointer rests over it, then Page Down.
  ASSERT_TRUE(x.xdotool({"search", "--onlyvisible", "--name", "ZEV page viewer", "windowfocus", "--sync"}));
  ASSERT_TRUE(x.xdotool({"mousemove", "200", "200"}));
  ASSERT_TRUE(x.xdotool({"key", "Next"}));
  // The page's last 24 rows before are its first 24 after: the page moved up
  // by its height less 24 pixels. Columns left of any scroll bar.
  auto moved = [&](const Shot& after) {
    for (int y = 0; y < 24; ++y)
      for (int xx = 40; xx < 330; ++xx)
        if (after.At(xx, top + y) != before.At(xx, top + height - 24 + y)) return false;
    return true;
  };
  Shot paged;
  ASSERT_TRUE(html_net::Eventually([&] { return moved(paged = shot()); }, 20)) << "Page Down did not scroll the page";

  // The down arrow of the window's scroll bar, right of the page's white
  // rows, clicked: the page moves up by line steps of 24 pixels (one, or
  // more when a loaded machine delays the release past the arrow's repeat).
  int barLeft = 300;
  while (barLeft < 440 && paged.At(barLeft, top + 10) == 0xFFFFFF) ++barLeft;
  ASSERT_LT(barLeft, 430) << "no scroll bar right of the page";
  ASSERT_TRUE(x.xdotool({"mousemove", std::to_string(barLeft + 8), std::to_string(top + height - 8), "click", "1"}));
  auto steppedBy = [&](const Shot& after, int step) {
    for (int y = 0; y < height - step; ++y)
      for (int xx = 40; xx < 330; ++xx)
        if (after.At(xx, top + y) != paged.At(xx, top + step + y)) return false;
    return true;
  };
  auto stepped = [&](const Shot& after) {
    for (int step = 24; step < height; step += 24)
      if (steppedBy(after, step)) return true;
    return false;
  };
  EXPECT_TRUE(html_net::Eventually([&] { return stepped(shot()); }, 20)) << "the arrow did not scroll the page";
}

// A page's images hold 2^25 pixels together at most. Three pictures of
// 4096 x 3000 (12288000 pixels each) are asked for: the third is over the
// bound and is drawn as a missing image, so the page shows through where it
// stands; a small picture after it still fits. Seen in the viewer's real
// window at the end of the page.
TEST(ViewerWindowTest, AnImageOverThePagesBoundShowsAsMissing) {
  if (!zevtest::XServer::toolsPresent()) GTEST_SKIP() << "Xvfb, xdotool or import missing";
  std::string folder = html_net::CaseFolder();
  std::string bmp = folder + "/red.bmp";
  {
    html_net::PeerProcess convert({"/usr/bin/convert", "-size", "40x30", "xc:red", "-type", "TrueColor", "BMP3:" + bmp},
                                  folder + "/convert");
    ASSERT_TRUE(html_net::Eventually([&] { return !convert.Running(); }));
  }
  std::string page = "<title>Bound</title><body bgcolor=white>";
  for (int i = 0; i < 3; ++i) {
    html_net::fs::copy_file(bmp, folder + "/big" + std::to_string(i) + ".bmp");
    page += "<img src=big" + std::to_string(i) + ".bmp width=4096 height=3000><br>";
  }
  html_net::WriteFile(folder + "/bound.html", page + "<img src=red.bmp width=40 height=30></body>");

  zevtest::XServer x;
  ASSERT_TRUE(x.start()) << "no Xvfb display could be started";
  zevtest::ChildProgram viewer;
  ASSERT_TRUE(viewer.start({ZEV_PAGEVIEW, "--size", "400x300", folder + "/bound.html"}, "", {"ZEV_DISPLAY"}));
  ASSERT_FALSE(x.waitForVisibleWindow("Bound - ZEV page viewer", 30000).empty()) << "the page never loaded";
  ASSERT_TRUE(x.xdotool({"search", "--onlyvisible", "--name", "ZEV page viewer", "windowfocus", "--sync"}));
  ASSERT_TRUE(x.xdotool({"key", "End"}));
  // The window (at 40, 40, 400 x 300 with its frame) at the end of the page:
  // the small picture's red, and white all round it where the third big one
  // stands; before its images are in, no red at all.
  auto red = [&] {
    Shot s;
    x.screenshot(&s.pixels, &s.width, &s.height);
    int count = -1;
    if (s.width < 440 || s.height < 340) return count;
    count = 0;
    for (int y = 40; y < 340; ++y)
      for (int xx = 40; xx < 440; ++xx) count += s.At(xx, y) == 0xFF0000;
    return count;
  };
  int seen = -1;
  EXPECT_TRUE(html_net::Eventually([&] {
    seen = red();
    return seen >= 40 * 30 / 2 && seen <= 40 * 30 && red() == seen;
  }, 60)) << "red pixels in the window: " << seen;
}

}  // namespace
}  // namespace html::test
