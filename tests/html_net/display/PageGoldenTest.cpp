// Pages drawn headless into the host window, compared with golden images
// (ZEV_UPDATE_GOLDEN=1 writes them; a mismatch writes NAME-FAILED.png beside
// the golden): floating images, framesets and the hook tags, on a true-colour
// and on a 256-colour screen. The pages are in pages/; their pictures are made
// here by ImageMagick's convert and cjpeg.
#include <gtest/gtest.h>

#include "../../html/RecordingHooks.h"
#include "../NetPeers.h"
#include "DisplayHost.h"
#include "html/HTTPRequestMgr.h"
#include "html/ScreenImageElement.h"
#include "plat/display.h"
#include "plat/input.h"

namespace html::test {
namespace {

// Blocks until the tool has exited, for at most 60 seconds, so a later call can read the files an
// earlier one wrote. A failed ASSERT here returns from this helper only; the caller carries on
// with its next line.
void Run(const std::vector<std::string>& argv, const std::string& log) {
  html_net::PeerProcess tool(argv, log);
  ASSERT_TRUE(html_net::Eventually([&] { return !tool.Running(); }, 60)) << argv[0];
}

// The order matters in one place: cjpeg reads the photo.ppm that the convert call before it wrote.
// Tool logs land in the same folder as the pictures.
void MakePictures(const std::string& root) {
  const std::string c = "/usr/bin/convert";
  Run({c, "-size", "60x80", "xc:#CC2222", root + "/red.gif"}, root + "/log1");
  Run({c, "-size", "90x70", "gradient:#3366CC-#FFCC66", root + "/photo.ppm"}, root + "/log2");
  Run({"/usr/bin/cjpeg", "-quality", "80", "-outfile", root + "/photo.jpg", root + "/photo.ppm"}, root + "/log3");
  Run({c, "-size", "24x16", "xc:#FF00FF", "-fill", "#0000CC", "-draw", "circle 12,8 12,2", "-type", "TrueColor",
       "BMP3:" + root + "/dot.bmp"},
      root + "/log4");
  // One picture per button look, differing only in the background colour. The rectangle from 4,4
  // to 75,19 on 80 x 24 leaves that colour as a border 4 pixels wide on all sides.
  const char* looks[][2] = {{"button", "#4466AA"}, {"button-over", "#AA6644"}, {"button-down", "#224422"},
                            {"button-off", "#999999"}};
  for (auto& look : looks)
    Run({c, "-size", "80x24", std::string("xc:") + look[1], "-fill", "#EEEEEE", "-draw", "rectangle 4,4 75,19",
         root + "/" + look[0] + ".gif"},
        root + "/log5");
}

// True once the page request has finished, no image is pending and, for a frameset, each
// HTMLDisplay in it is settled too, found by recursion.
bool Settled(const HTMLDisplay& d) {
  if (!d.PageRequest() || !d.PageRequest()->Finished() || d.PendingImages() > 0) return false;
  if (d.Document().rootFrameSet) {
    // A std::function because the lambda calls itself for nested framesets. A child whose display
    // is null or of another type is passed over.
    std::function<bool(const FrameSet&)> all = [&](const FrameSet& set) {
      for (const FrameChild& c : set.children) {
        if (auto* child = dynamic_cast<const HTMLDisplay*>(c.display.get()); child && !Settled(*child)) return false;
        if (c.frameSet && !all(*c.frameSet)) return false;
      }
      return true;
    };
    return all(*d.Document().rootFrameSet);
  }
  // A page without frames must have at least one screen element, so an empty page never settles
  // and the wait for it times out.
  return !d.ScreenElements().Elements().empty();
}

bool Painted(plat::HWND top) {
  RECT r;
  bool clean = !plat::getUpdateRect(top, &r, 0);
  plat::enumChildWindows(top, [&](plat::HWND child) {
    if (plat::getUpdateRect(child, &r, 0)) clean = false;
    return true;
  });
  return clean;
}

// The page is a base name without extension, used for both the URL and the golden; a depth of 8
// selects the palette golden, any other the true-colour one.
struct GoldenCase {
  const char* page;
  int depth;
};

class PageGolden : public testing::TestWithParam<GoldenCase> {};

TEST_P(PageGolden, LooksAsItsGolden) {
  const GoldenCase& c = GetParam();
  std::string folder = html_net::CaseFolder();
  std::string root = folder + "/www";
  html_net::fs::create_directories(root);
  for (const auto& e : html_net::fs::directory_iterator(std::string(ZEV_HTML_DISPLAY_DIR) + "/pages"))
    html_net::fs::copy_file(e.path(), root + "/" + e.path().filename().string());
  MakePictures(root);
  html_net::PythonHttpServer server(folder + "/server", root);

  // The screen depth is set before any window exists, and the inner block destroys them all before
  // it is set back.
  plat::setVirtualDisplay({1024, 768, c.depth});
  {
    HTTPRequestMgr requests("");
    ASSERT_TRUE(requests.SetCacheDir(folder + "/cache"));
    DisplayHost host(480, 360);
    RecordingLinkHook buttons;
    RecordingFrameHook game;
    // Declared after the request manager, host and hooks it is given pointers to, so it is
    // destroyed before them.
    HTMLDisplay display(nullptr, HTMLDisplayServices{&requests, nullptr});
    display.RegisterHook("ButtonHook", &buttons);
    display.RegisterHook("GameHook", &game);
    ASSERT_TRUE(display.Create(host.Hwnd(), 0, 0, 480, 360, false));
    RECT r{0, 0, 479, 359};
    display.SetRect(&r);
    display.Navigate((server.Host() + "/" + c.page + ".html").c_str());
    ASSERT_TRUE(host.PumpUntil([&] { return Settled(display); }, 30));
    if (std::string(c.page) == "hooks") {
      // The pointer over the first image button shows its hover picture.
      ASSERT_TRUE(host.PumpUntil([&] { return !game.calls.empty(); }));
      plat::injectMouseMove(host.Hwnd(), 20, 60);
    }
    plat::invalidateRect(host.Hwnd(), nullptr, 0);
    ASSERT_TRUE(host.PumpUntil([&] { return Painted(host.Hwnd()); }));
    // For example, frames at depth 8 is compared with golden/frames-palette.png.
    std::string golden = std::string(ZEV_HTML_DISPLAY_DIR) + "/golden/" + c.page + "-" +
                         (c.depth == 8 ? "palette" : "truecolor") + ".png";
    plat::GoldenComparison result = plat::compareWindowWithGolden(host.Hwnd(), golden);
    EXPECT_TRUE(result.matches) << golden << ": " << result.detail;
  }
  plat::setVirtualDisplay({1024, 768, 32});
}

INSTANTIATE_TEST_SUITE_P(Pages, PageGolden,
                         testing::Values(GoldenCase{"floats", 32}, GoldenCase{"floats", 8}, GoldenCase{"frames", 32},
                                         GoldenCase{"frames", 8}, GoldenCase{"hooks", 32}, GoldenCase{"hooks", 8}),
                         [](const testing::TestParamInfo<GoldenCase>& info) {
                           // gtest needs unique names of letters and digits here, so no dash:
                           // frames at depth 8 becomes framesPalette.
                           return std::string(info.param.page) + (info.param.depth == 8 ? "Palette" : "TrueColor");
                         });

}  // namespace
}  // namespace html::test
