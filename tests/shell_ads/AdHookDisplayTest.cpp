// The ad hook in the HTML control: a page of the ad server with two ad images
// and an ad text, shown in a window; the banners appear in both images (the
// window's pixels say so), a click on a banner goes through to the ad server
// with the member's cookie and the advertiser's page reaches the recording
// browser, the text does nothing, pause and resume rotate to a new banner, and
// after Stop nothing more is shown.
#include <gtest/gtest.h>

#include "AdTestShell.h"
#include "html/HTMLDisplay.h"
#include "html/HTTPRequestMgr.h"
#include "html/ScreenImageElement.h"
#include "html/ScreenTextElement.h"
#include "plat/display.h"
#include "plat/input.h"

namespace shell_ads_test {
namespace {

using shell::ads::AdHook;

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kGrey = 0x808080;
constexpr int kBannerPixels = 120 * 30;

class AdHookDisplayTest : public AdTest {
 protected:
  AdHookDisplayTest() {
    (void)requests_.SetCacheDir(home_ / "webcache");
    const plat::WindowClass wc = [] {
      plat::WindowClass c;
      c.windowProc = &plat::defWindowProc;
      c.className = "ZevAdPageHost";
      return c;
    }();
    (void)plat::registerClass(wc);
    host_ = plat::createWindow(0, wc.className, "page", plat::WS_VISIBLE, 0, 0, 400, 200, nullptr, nullptr, nullptr,
                               nullptr);
    display_ = std::make_unique<html::HTMLDisplay>(nullptr, html::HTMLDisplayServices{&requests_, nullptr});
    EXPECT_TRUE(display_->Create(host_, 0, 0, 400, 200, false));
    html::RECT r{0, 0, 399, 199};
    display_->SetRect(&r);
    shell_.config.bannerTags = "/ads/banner";
    shell_.config.bannerFrequency = 999999;
  }
  ~AdHookDisplayTest() override {
    // The page goes first: its elements unregister from the hook.
    display_.reset();
    shell_.hook = nullptr;
    hook_.reset();
    if (plat::isWindow(host_)) plat::destroyWindow(host_);
  }

  // The page with a new hook, shown with its grey placeholders.
  AdHook& ShowPage() {
    hook_ = std::make_unique<AdHook>(shell_, FastTimings());
    AdHook& hook = *hook_;
    shell_.hook = &hook;
    display_->RegisterHook(AdHook::kHookName, &hook);
    display_->Navigate((server_.Base() + "/pages/ads.html").c_str());
    EXPECT_TRUE(shell_.PumpUntil([&] { return Count(kGrey) >= 2 * kBannerPixels; })) << "the page never showed";
    return hook;
  }
  int Count(uint32_t colour) {
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    if (!plat::readWindowPixels(host_, &pixels, &width, &height)) return 0;
    int n = 0;
    for (uint32_t p : pixels) n += (p & 0xFFFFFF) == colour;
    return n;
  }
  bool Shows(uint32_t colour) {
    return shell_.PumpUntil([&] { return Count(colour) == 2 * kBannerPixels; });
  }
  // Where the screen elements of one kind lie, in page order.
  template <typename Element>
  std::vector<html::RECT> Rects() const {
    std::vector<html::RECT> rects;
    for (const auto& e : display_->ScreenElements().Elements())
      if (dynamic_cast<const Element*>(e.get())) {
        html::RECT r;
        e->GetRect(&r);
        rects.push_back(r);
      }
    return rects;
  }
  void Click(const html::RECT& r) {
    const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    plat::injectMouseMove(display_->GetHwnd(), x, y);
    plat::injectMouseButton(display_->GetHwnd(), x, y, true, true);
    plat::injectMouseButton(display_->GetHwnd(), x, y, true, false);
    shell_.Pump();
  }

  html::HTTPRequestMgr requests_{""};
  plat::HWND host_ = nullptr;
  std::unique_ptr<AdHook> hook_;
  std::unique_ptr<html::HTMLDisplay> display_;
};

TEST_F(AdHookDisplayTest, BannersShowInEveryAdImageAndClickThroughToTheAdvertiser) {
  AdHook& hook = ShowPage();
  EXPECT_EQ(hook.RegisteredElements(), 3u);  // two images and the text
  EXPECT_TRUE(hook.IsPaused());
  EXPECT_TRUE(shell_.Offers().empty());  // banners wait for the main window

  hook.Resume(1);
  ASSERT_TRUE(Shows(kRed)) << "banner 1 never showed in both images";

  const auto images = Rects<html::ScreenImageElement>();
  ASSERT_EQ(images.size(), 2u);
  Click(images[1]);
  ASSERT_TRUE(shell_.PumpUntil([&] { return !server_.Records("click").empty(); }));
  EXPECT_EQ(shell_.Clicked(), std::vector<std::string>{server_.Base() + "/click?ad=1"});
  const auto click = server_.Records("click")[0];
  EXPECT_EQ(click[1], "1");
  EXPECT_EQ(click[2], "zevad=member1");  // the cookie of the ad page's reply
  ASSERT_TRUE(shell_.PumpUntil([&] {
    return html_net::ReadFile(home_ / "opened.txt").find("http://advertiser.example/ad1") != std::string::npos;
  }));
  EXPECT_EQ(Opened(1), std::vector<std::string>{"http://advertiser.example/ad1"});

  // The ad text is registered, but a click on it does nothing.
  const auto texts = Rects<html::ScreenTextElement>();
  ASSERT_FALSE(texts.empty());
  Click(texts.back());
  EXPECT_EQ(shell_.Clicked().size(), 1u);
  // The control did not follow the link either: the page is still there.
  EXPECT_EQ(Rects<html::ScreenImageElement>().size(), 2u);
  EXPECT_EQ(Count(kRed), 2 * kBannerPixels);
}

TEST_F(AdHookDisplayTest, PauseAndResumeRotateAndAfterStopNothingIsShown) {
  AdHook& hook = ShowPage();
  hook.Resume(1);
  ASSERT_TRUE(Shows(kRed));
  // The next banner waits for the timer; pausing lets it go unshown.
  ASSERT_TRUE(shell_.PumpUntil([&] { return server_.Count("/img/banner2.gif") == 1; }));
  hook.Pause();
  EXPECT_FALSE(hook.Manager().RotationTimerExists());
  hook.Resume(1);
  // The banner that waited, or the one fetched after it: not the first again.
  ASSERT_TRUE(shell_.PumpUntil([&] { return Count(kGreen) == 2 * kBannerPixels || Count(kBlue) == 2 * kBannerPixels; }))
      << "resuming showed no new banner";
  const bool green = Count(kGreen) == 2 * kBannerPixels;
  const uint32_t shown = green ? kGreen : kBlue;
  const std::string link = server_.Base() + (green ? "/click?ad=2" : "/click?ad=3");

  // A file the images cannot read leaves them and their links as they were.
  hook.ShowAd(home_ / "opener.sh", "http://elsewhere.example/");
  shell_.Pump();
  EXPECT_EQ(Count(shown), 2 * kBannerPixels);
  const auto images = Rects<html::ScreenImageElement>();
  ASSERT_FALSE(images.empty());
  Click(images[0]);
  EXPECT_EQ(shell_.Clicked().back(), link);

  hook.Stop();
  EXPECT_FALSE(hook.QueueAd(CacheFolder() + "/x.gif", "http://late.example/"));
  hook.ShowAd(shell::ads::AdCache(CacheFolder()).FileFor(server_.Base() + "/img/banner1.gif", "gif"),
              "http://late.example/");
  shell_.Pump();
  EXPECT_EQ(Count(shown), 2 * kBannerPixels);
  EXPECT_EQ(Count(kRed), 0);
}

}  // namespace
}  // namespace shell_ads_test
