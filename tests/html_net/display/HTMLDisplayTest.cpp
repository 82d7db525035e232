// The HTML control in a test host window, its pages and images fetched from
// python3's http.server on loopback: page loads and the error page, frames,
// scrolling, images shared by URL, links followed through the link opener,
// and a WM_PAGE_LOADED handler that navigates.
#include <gtest/gtest.h>

#include "../NetPeers.h"
#include "DisplayHost.h"
#include "html/DocumentTextElement.h"
#include "html/GIFImage.h"
#include "html/HTTPRequestMgr.h"
#include "html/StandInImage.h"
#include "html/ScreenImageElement.h"
#include "html/ScreenTextElement.h"
#include "plat/cursor.h"
#include "plat/display.h"
#include "plat/input.h"
#include "plat/scroll.h"
#include "plat/spawn.h"

namespace html::test {
namespace {

using html_net::CaseFolder;
using html_net::WriteFile;

std::vector<std::string> Texts(const HTMLDisplay& display) {
  std::vector<std::string> texts;
  for (const auto& e : display.ScreenElements().Elements())
    if (auto* t = dynamic_cast<const ScreenTextElement*>(e.get())) texts.push_back(t->GetText());
  return texts;
}

// A scroll bar of the window as plat keeps it, and whether the frame shows it.
struct Bar {
  plat::SCROLLINFO info;
  bool shown = false;
};
Bar BarOf(plat::HWND window, int bar) {
  Bar b;
  b.info.fMask = plat::SIF_ALL;
  EXPECT_TRUE(plat::getScrollInfo(window, bar, &b.info));
  const auto style = static_cast<plat::DWORD>(plat::getWindowLongPtr(window, plat::GWL_STYLE));
  b.shown = (style & (bar == plat::SB_VERT ? plat::WS_VSCROLL : plat::WS_HSCROLL)) != 0;
  return b;
}

std::string Joined(const HTMLDisplay& display) {
  std::string all;
  for (const std::string& t : Texts(display)) all += t + "|";
  return all;
}

class DisplayTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = CaseFolder();
    root_ = folder_ + "/www";
    html_net::fs::create_directories(root_);
    ASSERT_TRUE(requests_.SetCacheDir(folder_ + "/cache"));
  }
  void StartServer() { server_ = std::make_unique<html_net::PythonHttpServer>(folder_ + "/server", root_); }
  void Page(const std::string& name, const std::string& text) { WriteFile(root_ + "/" + name, text); }
  std::string Url(const std::string& name) const { return server_->Host() + "/" + name; }
  // A display over the whole host.
  std::unique_ptr<HTMLDisplay> MakeDisplay(int width = 400, int height = 300) {
    HTMLDisplayServices services{&requests_, nullptr};
    auto display = std::make_unique<HTMLDisplay>(nullptr, services);
    EXPECT_TRUE(display->Create(host_.Hwnd(), 0, 0, width, height, false));
    RECT r{0, 0, width - 1, height - 1};
    display->SetRect(&r);
    return display;
  }

  std::string folder_, root_;
  HTTPRequestMgr requests_{""};
  DisplayHost host_{640, 480};
  std::unique_ptr<html_net::PythonHttpServer> server_;
};

TEST_F(DisplayTest, APageLoadsAndAFailedOneShowsTheErrorPage) {
  Page("a.html", "<title>A</title><body>first page</body>");
  StartServer();
  auto display = MakeDisplay();
  display->Navigate(("http://" + Url("a.html")).c_str());
  ASSERT_TRUE(host_.WaitForPages(1));
  EXPECT_EQ(host_.PageLoads(), (std::vector<plat::WPARAM>{1}));
  EXPECT_EQ(Joined(*display), "first page|");

  display->Navigate(Url("missing.html").c_str());
  // A previous request existed: the old page went at once.
  EXPECT_TRUE(display->ScreenElements().Elements().empty());
  ASSERT_TRUE(host_.WaitForPages(2));
  EXPECT_EQ(host_.PageLoads().back(), 0u);
  EXPECT_NE(Joined(*display).find("Error Loading WEB Page"), std::string::npos) << Joined(*display);
  EXPECT_NE(Joined(*display).find("404"), std::string::npos) << Joined(*display);
}

TEST_F(DisplayTest, OnlyARequestWithABodyIsAPage) {
  Page("empty.html", "");
  StartServer();
  html_net::fs::create_directories(folder_ + "/fault");
  html_net::FaultServer shortBody("short", folder_ + "/fault");
  struct Case {
    std::string url;
    std::string error;  // what the error page names
  } cases[] = {
      // A 200 reply with nothing in it is no page.
      {Url("empty.html"), "Empty reply"},
      // Ten bytes of a thousand, then the connection is lost: nothing of it is shown.
      {shortBody.Host() + "/cut.html", "HTTP ReadData Error"},
  };
  auto display = MakeDisplay();
  size_t loads = 0;
  for (const Case& c : cases) {
    display->Navigate(c.url.c_str());
    ASSERT_TRUE(host_.WaitForPages(++loads, 60)) << c.url;
    EXPECT_EQ(host_.PageLoads().back(), 0u) << c.url;
    const std::string shown = Joined(*display);
    EXPECT_NE(shown.find("Error Loading WEB Page"), std::string::npos) << shown;
    EXPECT_NE(shown.find(c.error), std::string::npos) << shown;
    // Nothing of what the short reply sent before the loss.
    EXPECT_EQ(shown.find("0123456789"), std::string::npos) << shown;
  }
}

TEST_F(DisplayTest, AChunkedPageShowsItsTextNeverItsChunkSizes) {
  html_net::fs::create_directories(folder_ + "/chunked");
  html_net::FaultServer chunked("chunked", folder_ + "/chunked");
  auto display = MakeDisplay();
  display->Navigate((chunked.Host() + "/page.html").c_str());
  ASSERT_TRUE(host_.WaitForPages(1));
  EXPECT_EQ(host_.PageLoads().back(), 1u);
  std::string shown;
  for (const std::string& t : Texts(*display)) shown += t;
  // The server sent "7", "8;part=two", "6" and "0" between the chunks.
  EXPECT_EQ(shown, "Hello, chunked world!");
}

// Runs the host's pump until `done`, and for every pass of the display's
// poll timer after its page was in, how many layouts that pass ran.
std::vector<unsigned> LayoutsPerImagePass(const HTMLDisplay& display, const DisplayHost& host,
                                          const std::function<bool()>& done) {
  std::vector<unsigned> perPass;
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done() && std::chrono::steady_clock::now() < end) {
    plat::MSG msg;
    if (!plat::peekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE)) {
      plat::waitForMessage(20);
      continue;
    }
    const bool pass = msg.message == plat::WM_TIMER && msg.hwnd == display.GetHwnd() &&
                      msg.wParam == HTMLDisplay::kPollTimer && !host.PageLoads().empty();
    const unsigned before = display.Layouts();
    plat::translateMessage(&msg);
    plat::dispatchMessage(&msg);
    if (pass) perPass.push_back(display.Layouts() - before);
  }
  return perPass;
}

TEST_F(DisplayTest, ManyImagesFinishingTogetherAreLaidOutOncePerPass) {
  html_net::fs::path gif = root_ + "/dot.gif";
  html_net::PeerProcess convert({"/usr/bin/convert", "-size", "30x20", "xc:red", gif.string()}, folder_ + "/convert");
  (void)convert;
  ASSERT_TRUE(html_net::Eventually([&] { return html_net::fs::exists(gif) && html_net::fs::file_size(gif) > 0; }));
  // Sixty images the page gives no size, each its own file, and ten that are missing.
  std::string page;
  for (int i = 0; i < 60; ++i) {
    html_net::fs::copy_file(gif, root_ + "/dot" + std::to_string(i) + ".gif");
    page += "<img src=dot" + std::to_string(i) + ".gif> ";
  }
  for (int i = 0; i < 10; ++i) page += "<img src=gone" + std::to_string(i) + ".gif> ";
  Page("many.html", page + "words after the images");
  StartServer();
  auto display = MakeDisplay();
  display->Navigate(Url("many.html").c_str());
  std::vector<unsigned> perPass = LayoutsPerImagePass(
      *display, host_, [&] { return !host_.PageLoads().empty() && display->PendingImages() == 0; });
  ASSERT_EQ(display->PendingImages(), 0u);
  for (size_t i = 0; i < perPass.size(); ++i) EXPECT_LE(perPass[i], 1u) << "pass " << i;
  // The last layout placed every image at its size.
  int sized = 0;
  for (const auto& e : display->ScreenElements().Elements())
    if (auto* i = dynamic_cast<const ScreenImageElement*>(e.get())) sized += i->GetWidth() == 30;
  EXPECT_EQ(sized, 60);
}

TEST_F(DisplayTest, AHandlerThatNavigatesEndsThePollPassSafely) {
  Page("one.html", "one");
  Page("two.html", "two");
  StartServer();
  auto display = MakeDisplay();
  host_.onPageLoaded = [&](plat::WPARAM) {
    if (host_.PageLoads().size() == 1) display->Navigate(Url("two.html").c_str());
  };
  display->Navigate(Url("one.html").c_str());
  ASSERT_TRUE(host_.WaitForPages(2));
  EXPECT_EQ(Joined(*display), "two|");
  EXPECT_EQ(display->PageRequest()->Path(), "/two.html");
}

TEST_F(DisplayTest, ScrollingByLinesAndPagesStaysInRange) {
  std::string tall;
  for (int i = 0; i < 60; ++i) tall += "line " + std::to_string(i) + "<br>";
  Page("tall.html", tall);
  Page("short.html", "short");
  StartServer();
  auto display = MakeDisplay(400, 300);
  display->Navigate(Url("tall.html").c_str());
  ASSERT_TRUE(host_.WaitForPages(1));
  plat::HWND w = display->GetHwnd();
  Bar v = BarOf(w, plat::SB_VERT);
  EXPECT_TRUE(v.shown);
  EXPECT_EQ(v.info.nMax, display->DocumentHeight() - 1);
  EXPECT_EQ(v.info.nPage, 300u);
  EXPECT_FALSE(BarOf(w, plat::SB_HORZ).shown);
  // The vertical bar takes its width from the page.
  RECT client;
  plat::getClientRect(w, &client);
  EXPECT_LT(client.right, 400);
  EXPECT_EQ(client.bottom, 300);

  auto scroll = [&](plat::WORD code) {
    plat::sendMessage(w, plat::WM_VSCROLL, static_cast<plat::WPARAM>(code), 0);
    return display->ScrollY();
  };
  EXPECT_EQ(scroll(plat::SB_LINEDOWN), 24);
  EXPECT_EQ(scroll(plat::SB_PAGEDOWN), 24 + 300 - 24);
  EXPECT_EQ(scroll(plat::SB_LINEUP), 276);
  EXPECT_EQ(scroll(plat::SB_PAGEUP), 0);
  EXPECT_EQ(scroll(plat::SB_LINEUP), 0);  // never below 0
  for (int i = 0; i < 100; ++i) scroll(plat::SB_PAGEDOWN);
  EXPECT_EQ(display->ScrollY(), display->DocumentHeight() - 300);  // max - page + 1
  EXPECT_EQ(BarOf(w, plat::SB_VERT).info.nPos, display->ScrollY());
  // A page step up from the bottom moves by the page less 24, as down does.
  EXPECT_EQ(scroll(plat::SB_PAGEUP), display->DocumentHeight() - 300 - (300 - 24));

  // A page shorter than the window keeps a disabled vertical bar.
  display->Navigate(Url("short.html").c_str());
  ASSERT_TRUE(host_.WaitForPages(2));
  v = BarOf(w, plat::SB_VERT);
  EXPECT_TRUE(v.shown);
  EXPECT_GE(static_cast<int>(v.info.nPage), v.info.nMax - v.info.nMin + 1) << "nothing left to scroll";
  EXPECT_EQ(display->ScrollY(), 0);
}

TEST_F(DisplayTest, APageStepOfASmallWindowMovesTheRightWay) {
  std::string tall;
  for (int i = 0; i < 20; ++i) tall += "line<br>";
  Page("tall.html", tall);
  StartServer();
  auto display = MakeDisplay(400, 10);
  display->Navigate(Url("tall.html").c_str());
  ASSERT_TRUE(host_.WaitForPages(1));
  plat::HWND w = display->GetHwnd();
  plat::sendMessage(w, plat::WM_VSCROLL, plat::SB_PAGEDOWN, 0);
  EXPECT_EQ(display->ScrollY(), 10);
  plat::sendMessage(w, plat::WM_VSCROLL, plat::SB_PAGEDOWN, 0);
  plat::sendMessage(w, plat::WM_VSCROLL, plat::SB_PAGEUP, 0);
  EXPECT_EQ(display->ScrollY(), 10);
}

TEST_F(DisplayTest, ThumbPositionsBeyond16BitsScrollThere) {
  std::string tall;
  for (int i = 0; i < 4500; ++i) tall += "x<br>";  // about 4500 lines of 18 or more pixels
  Page("huge.html", tall);
  StartServer();
  auto display = MakeDisplay(400, 300);
  display->Navigate(Url("huge.html").c_str());
  ASSERT_TRUE(host_.WaitForPages(1, 60));
  ASSERT_GT(display->DocumentHeight(), 70000);
  plat::HWND w = display->GetHwnd();
  // As a bar reports a drag: the track position is 32 bits, the message's word only 16.
  plat::SCROLLINFO info;
  info.fMask = plat::SIF_POS;
  info.nPos = 70000;
  plat::setScrollInfo(w, plat::SB_VERT, &info, false);
  plat::sendMessage(w, plat::WM_VSCROLL, plat::SB_THUMBTRACK | (static_cast<plat::WPARAM>(70000 & 0xFFFF) << 16), 0);
  EXPECT_EQ(display->ScrollY(), 70000);
}

TEST_F(DisplayTest, AFixedBackgroundRepaintsTheWholeWindowOnEveryScroll) {
  std::string tall;
  for (int i = 0; i < 60; ++i) tall += "line<br>";
  Page("plain.html", tall);
  Page("fixed.html", "<body bgproperties=fixed>" + tall);
  StartServer();
  auto display = MakeDisplay(400, 300);
  display->Navigate(Url("plain.html").c_str());
  ASSERT_TRUE(host_.WaitForPages(1));
  // Drawn, then one line down: the contents move, and only the strip they
  // uncovered waits for painting.
  RECT update;
  ASSERT_TRUE(host_.PumpUntil([&] { return !plat::getUpdateRect(display->GetHwnd(), &update, 0); }));
  plat::sendMessage(display->GetHwnd(), plat::WM_VSCROLL, plat::SB_LINEDOWN, 0);
  ASSERT_TRUE(plat::getUpdateRect(display->GetHwnd(), &update, 0));
  EXPECT_EQ(update.top, 300 - 24);
  EXPECT_EQ(update.bottom, 300);
  display->Navigate(Url("fixed.html").c_str());
  ASSERT_TRUE(host_.WaitForPages(2));
  ASSERT_TRUE(display->Document().fixedBackground);
  ASSERT_TRUE(host_.PumpUntil([&] { return !plat::getUpdateRect(display->GetHwnd(), &update, 0); }));
  plat::sendMessage(display->GetHwnd(), plat::WM_VSCROLL, plat::SB_LINEDOWN, 0);
  // No contents moved: all of it is painted again.
  EXPECT_TRUE(plat::getUpdateRect(display->GetHwnd(), &update, 0));
  EXPECT_EQ(update.top, 0);
  EXPECT_EQ(update.bottom, 300);
}

TEST_F(DisplayTest, ImagesSharedByUrlAndSizedByThePageNeedNoRelayout) {
  html_net::fs::path gif = root_ + "/dot.gif";
  html_net::PeerProcess convert({"/usr/bin/convert", "-size", "30x20", "xc:red", gif.string()}, folder_ + "/convert");
  (void)convert;
  ASSERT_TRUE(html_net::Eventually([&] { return html_net::fs::exists(gif) && html_net::fs::file_size(gif) > 0; }));
  Page("images.html", "<img src=dot.gif><img src=/dot.gif> text <img src=dot.gif width=30 height=20>");
  StartServer();
  auto display = MakeDisplay();
  display->Navigate(Url("images.html").c_str());
  ASSERT_TRUE(host_.WaitForPages(1));
  EXPECT_EQ(display->Document().images.size(), 1u);
  // On a loaded machine the image may have come in the same pump as the page.
  EXPECT_LE(display->PendingImages(), 1u);
  ASSERT_TRUE(host_.PumpUntil([&] { return display->PendingImages() == 0; }));
  // The one image now has its size; each of its three places shows it.
  int images = 0;
  for (const auto& e : display->ScreenElements().Elements())
    if (auto* i = dynamic_cast<const ScreenImageElement*>(e.get())) {
      EXPECT_EQ(i->GetWidth(), 30);
      EXPECT_TRUE(i->GetImage()->IsReady());
      ++images;
    }
  EXPECT_EQ(images, 3);

  // A size the page gives is all layout needs: the image's arrival lays nothing out again.
  Page("sized.html", "<img src=dot.gif width=30 height=20> text");
  display->Navigate(Url("sized.html").c_str());
  ASSERT_TRUE(host_.WaitForPages(2));
  // A mark that only this screen element carries; a new layout would make new ones.
  // (Should the image already be in, the element it was laid out with must still stand.)
  display->ScreenElements().Elements().front()->SetDown(true);
  ASSERT_TRUE(host_.PumpUntil([&] { return display->PendingImages() == 0; }));
  auto* first = dynamic_cast<const ScreenImageElement*>(display->ScreenElements().Elements().front().get());
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->IsDown());
}

TEST_F(DisplayTest, FramesLoadAndOnlyTheTopPageReportsToTheHost) {
  Page("frames.html", "<frameset cols=100,*><frame src=left.html><frame src=right.html></frameset>");
  Page("left.html", "left side");
  Page("right.html", "right side");
  StartServer();
  auto display = MakeDisplay(400, 300);
  display->Navigate(Url("frames.html").c_str());
  ASSERT_TRUE(host_.WaitForPages(1));
  ASSERT_TRUE(display->Document().frameset);
  std::vector<HTMLDisplay*> frames;
  for (FrameChild& c : display->Document().rootFrameSet->children)
    frames.push_back(dynamic_cast<HTMLDisplay*>(c.display.get()));
  ASSERT_EQ(frames.size(), 2u);
  ASSERT_TRUE(host_.PumpUntil([&] { return !Texts(*frames[0]).empty() && !Texts(*frames[1]).empty(); }));
  EXPECT_EQ(Joined(*frames[0]), "left side|");
  EXPECT_EQ(Joined(*frames[1]), "right side|");
  // The columns' windows are 100 and 300 wide; each page keeps a vertical
  // bar (greyed: nothing to scroll) at its right.
  RECT left, right, leftClient, rightClient;
  plat::getWindowRect(frames[0]->GetHwnd(), &left);
  plat::getWindowRect(frames[1]->GetHwnd(), &right);
  EXPECT_EQ(left.right - left.left, 100);
  EXPECT_EQ(right.right - right.left, 300);
  EXPECT_EQ(right.left, left.right);
  plat::getClientRect(frames[0]->GetHwnd(), &leftClient);
  plat::getClientRect(frames[1]->GetHwnd(), &rightClient);
  EXPECT_TRUE(BarOf(frames[0]->GetHwnd(), plat::SB_VERT).shown);
  EXPECT_EQ(100 - leftClient.right, 300 - rightClient.right);
  EXPECT_GT(100 - leftClient.right, 0);
  // The frames' own WM_PAGE_LOADED went to the outer control, which ignores it.
  EXPECT_EQ(host_.PageLoads().size(), 1u);
}

TEST_F(DisplayTest, AClickedLinkOpensThroughTheLinkOpener) {
  std::string opened = folder_ + "/opened";
  std::string opener = folder_ + "/opener.sh";
  WriteFile(opener, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened + "'\n");
  html_net::fs::permissions(opener, html_net::fs::perms::owner_all);
  plat::setLinkOpener(opener);
  Page("links.html", "<a href=\"next.html?x=1\">follow me</a> and <a href=\"mailto:x@y\">not me</a>");
  StartServer();
  auto display = MakeDisplay();
  display->Navigate(Url("links.html").c_str());
  ASSERT_TRUE(host_.WaitForPages(1));
  POINT at{};
  for (const auto& e : display->ScreenElements().Elements())
    if (auto* t = dynamic_cast<const ScreenTextElement*>(e.get()); t && t->GetText() == "follow me") {
      e->GetPos(&at);
      at.x += 5;
      at.y += 5;
    }
  ASSERT_GT(at.x, 0);
  plat::injectMouseMove(display->GetHwnd(), at.x, at.y);
  host_.Pump();
  // The finger over a link: the program's cursor IDC_FINGERCURSOR, a 32 x 32
  // picture pointing with its tip at (5, 0).
  const plat::HCURSOR finger = plat::loadCursor(nullptr, plat::ResourceId("IDC_FINGERCURSOR"));
  ASSERT_NE(finger, nullptr) << "the program's resources have no finger cursor";
  EXPECT_EQ(plat::getCursor(), finger);
  plat::CursorImage picture;
  ASSERT_TRUE(plat::getCursorImage(finger, &picture));
  EXPECT_EQ(picture.width, 32);
  EXPECT_EQ(picture.height, 32);
  EXPECT_EQ(picture.hotSpot.x, 5);
  EXPECT_EQ(picture.hotSpot.y, 0);
  plat::injectMouseButton(display->GetHwnd(), at.x, at.y, true, true);
  plat::injectMouseButton(display->GetHwnd(), at.x, at.y, true, false);
  EXPECT_TRUE(host_.PumpUntil([&] { return html_net::ReadFile(opened).find('\n') != std::string::npos; }));
  EXPECT_EQ(html_net::ReadFile(opened), "http://" + server_->Host() + "/next.html?x=1\n");
  plat::setLinkOpener("");
}

TEST_F(DisplayTest, AnimatedImagesAdvanceOnTheControlsTimers) {
  html_net::PeerProcess make({"/bin/sh", "-c",
                              "cd '" + root_ + "' && /usr/bin/convert -size 20x10 xc:red a.gif && "
                              "/usr/bin/convert -size 20x10 xc:blue b.gif && "
                              "/usr/bin/gifsicle -d 5 a.gif b.gif -o anim.gif && touch made"},
                             folder_ + "/make");
  ASSERT_TRUE(html_net::Eventually([&] { return html_net::fs::exists(root_ + "/made"); }));
  Page("anim.html", "<img src=anim.gif> moving");
  StartServer();
  auto display = MakeDisplay();
  display->Navigate(Url("anim.html").c_str());
  ASSERT_TRUE(host_.WaitForPages(1));
  ASSERT_TRUE(host_.PumpUntil([&] { return display->PendingImages() == 0; }));
  auto* gif = dynamic_cast<GIFImage*>(display->Document().images.front().get());
  ASSERT_NE(gif, nullptr);
  ASSERT_EQ(gif->Frames().size(), 2u);
  EXPECT_EQ(display->RunningAnimations(), 1u);
  // Frames of 50 ms: the timer turns them over and over.
  int seen = 0, last = gif->CurrentFrame();
  EXPECT_TRUE(host_.PumpUntil([&] {
    if (gif->CurrentFrame() != last) {
      ++seen;
      last = gif->CurrentFrame();
    }
    return seen >= 3;
  }, 10));
  // A new page stops them.
  Page("still.html", "still");
  display->Navigate(Url("still.html").c_str());
  EXPECT_EQ(display->RunningAnimations(), 0u);
}

TEST_F(DisplayTest, ThePaletteIsRealizedOnA256ColourScreen) {
  plat::setVirtualDisplay({1024, 768, 8});
  {
    auto display = MakeDisplay();
    // The program's palette resource: entry i below 216 is red 255 - 51 (i / 36),
    // green 255 - 51 ((i / 6) mod 6), blue 255 - 51 (i mod 6); the rest black.
    plat::PALETTEENTRY e[256];
    ASSERT_EQ(plat::getPaletteEntries(display->Palette().Handle(), 0, 256, e), 256u);
    for (int i = 0; i < 256; ++i) {
      const int r = i < 216 ? 255 - 51 * (i / 36) : 0, g = i < 216 ? 255 - 51 * (i / 6 % 6) : 0,
                b = i < 216 ? 255 - 51 * (i % 6) : 0;
      EXPECT_EQ(std::vector<int>({e[i].peRed, e[i].peGreen, e[i].peBlue}), std::vector<int>({r, g, b})) << i;
    }
    plat::LRESULT first = plat::sendMessage(display->GetHwnd(), plat::WM_QUERYNEWPALETTE, 0, 0);
    EXPECT_GT(first, 0);  // the web palette's colours entered the system palette
    EXPECT_EQ(plat::sendMessage(display->GetHwnd(), plat::WM_QUERYNEWPALETTE, 0, 0), 0);
    // A change made by this window itself is left alone.
    EXPECT_EQ(plat::sendMessage(display->GetHwnd(), plat::WM_PALETTECHANGED,
                                reinterpret_cast<plat::WPARAM>(display->GetHwnd()), 0),
              0);
  }
  plat::setVirtualDisplay({1024, 768, 32});
}

class CountingImage : public StandInImage {
 public:
  CountingImage() : StandInImage(ImageKind::kGIF, false) {}
  void NextFrame() override { ++frames; }
  int frames = 0;
};

TEST_F(DisplayTest, AnAnimationNeverInheritsAnotherImagesTimer) {
  auto display = MakeDisplay();
  CountingImage first, second;
  display->StartAnimation(&first, 100000);
  uintptr_t old = display->AnimationTimer(&first);
  display->StopAnimation(&first);
  EXPECT_EQ(display->AnimationTimer(&first), 0u);
  display->StartAnimation(&second, 100000);
  EXPECT_NE(display->AnimationTimer(&second), 0u);
  EXPECT_NE(display->AnimationTimer(&second), old);
  // A late tick of the old timer advances nothing; the new one's advances its image.
  plat::sendMessage(display->GetHwnd(), plat::WM_TIMER, old, 0);
  EXPECT_EQ(second.frames, 0);
  plat::sendMessage(display->GetHwnd(), plat::WM_TIMER, display->AnimationTimer(&second), 0);
  EXPECT_EQ(second.frames, 1);
  display->StopAnimation(&second);
}

TEST_F(DisplayTest, EveryResizeLaysOutAsAFreshDisplayOfThatWidth) {
  Page("flow.html",
       "<img src=a.gif width=40 height=60 align=left>Some words that wrap across several lines of the page, "
       "<b>bold ones</b> and <i>italic ones</i>, <center>then centred text that runs on</center> and more.");
  StartServer();
  auto geometry = [](const HTMLDisplay& d) {
    std::string out;
    for (const auto& e : d.ScreenElements().Elements()) {
      RECT r;
      e->GetRect(&r);
      out += std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + ";";
    }
    return out + std::to_string(d.DocumentWidth()) + "x" + std::to_string(d.DocumentHeight());
  };
  auto resized = MakeDisplay(400, 300);
  resized->Navigate(Url("flow.html").c_str());
  ASSERT_TRUE(host_.WaitForPages(1));
  for (int width : {330, 170, 95, 260}) {
    RECT r{0, 0, width - 1, 299};
    resized->SetRect(&r);
    auto fresh = MakeDisplay(width, 300);
    fresh->Navigate(Url("flow.html").c_str());
    size_t loads = host_.PageLoads().size();
    ASSERT_TRUE(host_.WaitForPages(loads + 1));
    EXPECT_EQ(geometry(*resized), geometry(*fresh)) << width;
  }
}

// A page's images together hold at most 2^25 decoded pixels: of two dozen
// tiny pictures each asked for at 4096 x 4096, two are drawn and the others
// are missing images that keep their place.
class PageImageMemory : public DisplayTest {};

TEST_F(PageImageMemory, WhatIsOverTheBoundIsDrawnAsAMissingImage) {
  html_net::fs::path bmp = root_ + "/red.bmp";
  html_net::PeerProcess convert({"/usr/bin/convert", "-size", "40x30", "xc:red", "-type", "TrueColor", "BMP3:" + bmp.string()},
                                folder_ + "/convert");
  (void)convert;
  ASSERT_TRUE(html_net::Eventually([&] { return html_net::fs::exists(bmp) && html_net::fs::file_size(bmp) > 54; }));
  std::string page = "<body bgcolor=white>";
  for (int i = 0; i < 24; ++i) {
    html_net::fs::copy_file(bmp, root_ + "/red" + std::to_string(i) + ".bmp");
    page += "<img src=red" + std::to_string(i) + ".bmp width=4096 height=4096><br>";
  }
  Page("huge.html", page);
  StartServer();
  auto display = MakeDisplay(400, 300);
  display->Navigate(Url("huge.html").c_str());
  ASSERT_TRUE(host_.WaitForPages(1));
  ASSERT_TRUE(host_.PumpUntil([&] { return display->PendingImages() == 0; }, 120));
  std::vector<const ScreenImageElement*> images;
  for (const auto& e : display->ScreenElements().Elements())
    if (auto* i = dynamic_cast<const ScreenImageElement*>(e.get())) images.push_back(i);
  ASSERT_EQ(images.size(), 24u);
  int ready = 0;
  for (const ScreenImageElement* i : images) {
    ready += i->GetImage()->IsReady();
    EXPECT_EQ(i->GetHeight(), 4096);  // decoded or not, each keeps its place
  }
  EXPECT_EQ(ready, 2);
  EXPECT_EQ(display->PixelBudget().Used(), 2u * 4096 * 4096);

  // On the screen: the first image's place shows the picture, the last one's the page.
  auto centreOf = [&](const ScreenImageElement* image) {
    RECT r;
    image->GetRect(&r);
    plat::SCROLLINFO info;
    info.fMask = plat::SIF_POS;
    info.nPos = r.top;
    plat::setScrollInfo(display->GetHwnd(), plat::SB_VERT, &info, false);
    plat::sendMessage(display->GetHwnd(), plat::WM_VSCROLL, plat::SB_THUMBPOSITION, 0);
    RECT update;
    EXPECT_TRUE(host_.PumpUntil([&] { return !plat::getUpdateRect(display->GetHwnd(), &update, 0); }));
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    EXPECT_TRUE(plat::readWindowPixels(display->GetHwnd(), &pixels, &width, &height));
    return pixels.empty() ? 0u : pixels[static_cast<size_t>(height / 2) * width + width / 2] & 0xFFFFFF;
  };
  EXPECT_TRUE(images.front()->GetImage()->IsReady());
  EXPECT_EQ(centreOf(images.front()), 0xFF0000u);
  EXPECT_FALSE(images.back()->GetImage()->IsReady());
  EXPECT_EQ(centreOf(images.back()), 0xFFFFFFu);

  // The next page has the whole bound again.
  Page("one.html", "<img src=red0.bmp width=4096 height=4096>");
  display->Navigate(Url("one.html").c_str());
  ASSERT_TRUE(host_.WaitForPages(2));
  ASSERT_TRUE(host_.PumpUntil([&] { return display->PendingImages() == 0; }, 60));
  EXPECT_EQ(display->PixelBudget().Used(), 4096u * 4096);
}

}  // namespace
}  // namespace html::test
