// A member in ZEVshell as `make run` starts it when things go wrong or off
// the main path: the status window closed while the authentication server
// holds the login unanswered, and over its "no server" message; the start
// page's Rules and Help, and a banner, clicked; the window minimised and
// restored under a desktop's window manager, and made larger by its corner.
// Real windows on the test's own Xvfb, the wall clock, only xdotool input;
// what the person sees read from screenshots (in
// <build>/person_screens/<case>.<pid>/), the shell's log, the browser
// stand-in's list and the servers' transcripts.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "ShellPerson.h"
#include "WindowManager.h"

namespace {

using namespace shell_person;

class OffThePathInShell : public ShellPerson {
 protected:
  // Clicks the close box at the right end of the caption of the visible
  // window whose name matches the pattern.
  bool ClickCloseOf(const std::string& namePattern) {
    MainWindow w;
    const std::string id = zevtest::programOutput({"/usr/bin/xdotool", "search", "--onlyvisible", "--name", namePattern});
    if (id.empty() || !WindowBox(id.substr(0, id.find('\n')), &w)) return false;
    return ClickAt(w.x + w.width - 11, w.y + 8);
  }
  // Clicks the start page's button (Rules or Help), found as the person
  // finds it with the pointer off the buttons, and waits for its page to
  // open in the browser.
  void OpenThePageOf(const std::string& button, const std::string& shot) {
    MainWindow w;
    ASSERT_TRUE(FindMainWindow(&w)) << Log();
    ASSERT_TRUE(x_.xdotool({"mousemove", std::to_string(w.left + 300), std::to_string(w.top + 400)}));
    std::vector<Word> top;
    ASSERT_TRUE(WaitFor([&] { return Find(top = Read(shot, {w.left, w.top, 800, 120}), button) != nullptr; }, 20000))
        << "no " << button << " on the page: " << Text(top);
    const Word* word = Find(top, button);
    std::string page = button;
    page[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(page[0])));
    const std::string opening = "/pages/" + page + ".html in the browser.";
    const size_t opened = Count(Log(), opening);
    ASSERT_TRUE(ClickAt(word->x + word->width / 2, word->y + word->height / 2));
    EXPECT_TRUE(WaitFor([&] { return Count(Log(), opening) > opened; }, 10000)) << button << "\n" << Log();
    // The page is the page server's own.
    EXPECT_TRUE(fs::exists(testbed_->View() + "/shellcontent/www/pages/" + page + ".html")) << page;
  }
  static size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }
  // The X windows whose name matches the pattern, shown or not.
  static std::string Windows(const std::string& namePattern, bool visibleOnly) {
    if (visibleOnly) return zevtest::programOutput({"/usr/bin/xdotool", "search", "--onlyvisible", "--name", namePattern});
    return zevtest::programOutput({"/usr/bin/xdotool", "search", "--name", namePattern});
  }
  // The middle of the banner of that colour in the ad place, the main
  // window's top right (the ad server's plain banners are solid red, green
  // or blue); false when none shows.
  bool BannerMiddle(unsigned colour, int* x, int* y) const {
    MainWindow w;
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    if (!FindMainWindow(&w) || !x_.screenshot(&pixels, &width, &height)) return false;
    int left = width, right = -1, top = height, bottom = -1;
    for (int py = std::max(0, w.top); py < std::min(height, w.top + 120); ++py)
      for (int px = std::max(0, w.left + 600); px < std::min(width, w.left + 800); ++px)
        if ((pixels[static_cast<size_t>(py) * static_cast<size_t>(width) + static_cast<size_t>(px)] & 0xFFFFFF) == colour)
          left = std::min(left, px), right = std::max(right, px), top = std::min(top, py), bottom = std::max(bottom, py);
    if (right < 0) return false;
    *x = (left + right) / 2, *y = (top + bottom) / 2;
    return true;
  }
  // make run ended by itself, cleanly, and took every server with it.
  void ExpectACleanEnd(const std::vector<std::string>& servers) {
    EXPECT_EQ(WaitForMakeRun(), 0) << ReadFile(out_) << Log();
    EXPECT_EQ(ReadFile(out_).find("AddressSanitizer"), std::string::npos) << ReadFile(out_);
    EXPECT_EQ(Log().find("did not stop"), std::string::npos) << Log();
    for (const std::string& pid : servers) EXPECT_FALSE(Alive(pid)) << "server " << pid << " still runs";
  }
  const Testbed* testbed_ = nullptr;  // the case's, for its pages
};

// The authentication server takes the login and never answers. The member
// gives up and closes the status window: the window goes at once and the
// shutting-down notice stands while the login's own wait runs out; then
// the shell ends cleanly (it used to leave the login thread inside the
// library and free the library and its manager under it).
TEST_F(OffThePathInShell, ClosingTheStatusWindowWhileTheLoginGoesUnansweredEndsTheShellCleanly) {
  Testbed testbed("", false);
  ASSERT_TRUE(StartAtLogin(testbed)) << ReadFile(out_);
  WriteFile(tb_ + "/auth/control.txt", "target=auth\nmode=stall\n");
  ASSERT_TRUE(LogIn()) << Log();
  ASSERT_TRUE(Logged("Dialog 133 ended with 1.")) << Log();
  EXPECT_NE(Find(ShotShowing("authenticating", "Authenticating", 10000), "Authenticating"), nullptr) << Log();
  ASSERT_TRUE(WaitFor([&] { return ReadFile(tb_ + "/auth/transcript.txt").find("auth ") != std::string::npos; }, 10000))
      << "the login never reached the authentication server\n" << Log();
  const std::vector<std::string> servers = Servers(tb_);
  ASSERT_TRUE(ClickCloseOf("^ZEVshell [0-9]")) << Log();
  EXPECT_NE(Find(ShotShowing("shutting_down", "Shutting", 10000), "Shutting"), nullptr) << Log();
  ExpectACleanEnd(servers);
  EXPECT_NE(Log().find("The shell shuts down."), std::string::npos) << Log();
}

// The authentication server is gone: the member is told so, and closes the
// status window instead of answering the box. The box goes with the shell,
// at once (the login thread is not waited for as if it were in the library).
TEST_F(OffThePathInShell, ClosingTheStatusWindowOverTheNoServerMessageEndsTheShellAtOnce) {
  Testbed testbed("", false);
  ASSERT_TRUE(StartAtLogin(testbed)) << ReadFile(out_);
  const std::vector<std::string> servers = Servers(tb_);
  ASSERT_EQ(::kill(std::atoi(servers[0].c_str()), SIGTERM), 0);  // the authentication servers
  ASSERT_TRUE(WaitFor([&] { return !Alive(servers[0]); }, 10000));
  ASSERT_TRUE(LogIn()) << Log();
  ASSERT_TRUE(Logged("Failed to connect to authentication server.")) << Log();
  EXPECT_NE(Find(ShotShowing("no_server", "Failed"), "Failed"), nullptr) << Log();
  ASSERT_TRUE(ClickCloseOf("^ZEVshell [0-9]")) << Log();
  const auto closed = std::chrono::steady_clock::now();
  ExpectACleanEnd(servers);
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - closed);
  EXPECT_LT(took.count(), 10000) << Log();
}

// The start page's Rules and Help buttons: each click opens its page of the
// service in the browser (they used to be buttons for the hosted game,
// which takes no such buttons, so a click did nothing).
TEST_F(OffThePathInShell, TheStartPagesRulesAndHelpOpenTheirPagesInTheBrowser) {
  Testbed testbed("movies = 0\n", false);
  ASSERT_TRUE(StartAtLogin(testbed)) << ReadFile(out_);
  ASSERT_TRUE(LogIn()) << Log();
  ASSERT_TRUE(Logged("The display is enabled.")) << Log();
  testbed_ = &testbed;
  for (const char* button : {"Rules", "Help"}) ASSERT_NO_FATAL_FAILURE(OpenThePageOf(button, button));
  const std::vector<std::string> servers = Servers(tb_);
  ASSERT_TRUE(ClickClose()) << Log();
  ExpectACleanEnd(servers);
}

// Under a desktop's window manager the caption's minimise box puts the
// shell's window among the manager's icons (it used to leave the screen for
// good: nothing could bring it back), and the manager's restore, as a click
// on its task list, brings it back whole, where a click lands again.
TEST_F(OffThePathInShell, AMinimisedShellWaitsAmongTheWindowManagersIconsAndComesBack) {
  if (!zevtest::WindowManagerPresent()) GTEST_SKIP() << "no openbox";
  zevtest::ChildProgram windowManager;
  ASSERT_TRUE(zevtest::StartWindowManager(windowManager)) << "openbox did not start";
  Testbed testbed("movies = 0\n", false);
  ASSERT_TRUE(StartAtLogin(testbed)) << ReadFile(out_);
  ASSERT_TRUE(LogIn()) << Log();
  ASSERT_TRUE(Logged("The display is enabled.")) << Log();
  testbed_ = &testbed;
  ASSERT_NO_FATAL_FAILURE(OpenThePageOf("Rules", "before"));
  MainWindow w;
  ASSERT_TRUE(FindMainWindow(&w)) << Log();
  const std::string window = w.id;
  // The minimise box, left of the close box.
  ASSERT_TRUE(ClickAt(w.left + 770, w.y + (w.top - w.y) / 2));
  EXPECT_TRUE(WaitFor([&] { return Windows("^Zantor$", true).empty(); }, 10000)) << "the window stays on the screen";
  Read("minimised");
  EXPECT_NE(Windows("^Zantor$", false).find(window), std::string::npos) << "the window is gone from the window manager";
  ASSERT_TRUE(x_.xdotool({"windowactivate", window}));
  EXPECT_TRUE(WaitFor([&] { return !Windows("^Zantor$", true).empty(); }, 10000)) << "the window did not come back";
  ASSERT_NO_FATAL_FAILURE(OpenThePageOf("Rules", "restored"));
  const std::vector<std::string> servers = Servers(tb_);
  ASSERT_TRUE(ClickClose()) << Log();
  ExpectACleanEnd(servers);
}

// A click on the banner opens its advertiser's page in the browser, a page
// the page server has (it used to be missing: the browser showed an error).
TEST_F(OffThePathInShell, ABannersClickOpensItsAdvertisersPage) {
  Testbed testbed("movies = 0\n", false);
  roomEnvironment_["ZEV_LINK_OPENER"] = WriteBrowserStandIn(testbed.Folder());
  ASSERT_TRUE(StartAtLogin(testbed)) << ReadFile(out_);
  ASSERT_TRUE(LogIn()) << Log();
  ASSERT_TRUE(Logged("The display is enabled.")) << Log();
  unsigned colour = 0;
  int x = 0, y = 0;
  ASSERT_TRUE(WaitFor([&] { return (colour = Banner()) != 0 && BannerMiddle(colour, &x, &y); }, 30000))
      << "no banner shown\n" << Log();
  // The pointer comes to the banner, then the click, as a person's does.
  ASSERT_TRUE(x_.xdotool({"mousemove", std::to_string(x), std::to_string(y)}));
  Read("banner");
  ASSERT_TRUE(ClickAt(x, y));
  const std::string pages = "http://127.0.0.1:" + std::to_string(testbed.Port(3)) + "/pages/ad";
  std::string opened;
  ASSERT_TRUE(WaitFor([&] { return (opened = ReadFile(testbed.Folder() + "/browser.txt")).find(pages) == 0; }, 10000))
      << "the browser was asked for: " << opened << "\n" << Log();
  const std::string url = opened.substr(0, opened.find('\n'));
  // What the browser gets there: a page, as the page server serves it.
  const std::string got = zevtest::programOutput(
      {"/usr/bin/python3", "-c",
       "import sys, urllib.request\n"
       "with urllib.request.urlopen(sys.argv[1], timeout=10) as r:\n"
       "  print(r.status, r.headers.get_content_type()); print(r.read().decode('latin-1'))",
       url});
  EXPECT_EQ(got.rfind("200 text/html\n<HTML>", 0), 0u) << url << ":\n" << got;
  const std::vector<std::string> servers = Servers(tb_);
  ASSERT_TRUE(ClickClose()) << Log();
  ExpectACleanEnd(servers);
}

// The window made larger by dragging its bottom right corner: the game's
// frame grows with the page, larger than the game, and shows the game's
// black below it (it used to show a white slab there).
TEST_F(OffThePathInShell, AWindowMadeLargerShowsTheGamesBlackBelowTheGame) {
  Testbed testbed("movies = 0\n", false);
  ASSERT_TRUE(StartAtLogin(testbed)) << ReadFile(out_);
  ASSERT_TRUE(LogIn()) << Log();
  ASSERT_TRUE(Logged("The display is enabled.")) << Log();
  MainWindow w;
  ASSERT_TRUE(FindMainWindow(&w)) << Log();
  const int x = w.x + w.width - 2, y = w.y + w.height - 2;
  ASSERT_TRUE(x_.xdotool({"mousemove", std::to_string(x), std::to_string(y), "mousedown", "1", "mousemove",
                          std::to_string(x + 60), std::to_string(y + 60), "mousemove", std::to_string(x + 120),
                          std::to_string(y + 120), "mouseup", "1"}));
  MainWindow larger;
  ASSERT_TRUE(WaitFor([&] { return FindMainWindow(&larger) && larger.height > w.height + 60; }, 10000))
      << "the window stays " << w.width << " x " << w.height;
  // Below the game's 480 rows, down to the window's frame.
  const int border = (larger.width - 800) / 2;
  size_t white = 0, seen = 0;
  ASSERT_TRUE(WaitFor([&] {
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    if (!x_.screenshot(&pixels, &width, &height)) return false;
    white = seen = 0;
    for (int py = w.top + 600; py < std::min(height, larger.y + larger.height - border); ++py)
      for (int px = w.left; px < std::min(width, w.left + 640); ++px, ++seen)
        white += (pixels[static_cast<size_t>(py) * static_cast<size_t>(width) + static_cast<size_t>(px)] & 0xFFFFFF) ==
                 0xFFFFFF;
    return seen > 0 && white == 0;
  }, 10000)) << white << " of " << seen << " pixels below the game are white";
  Read("larger");
  const std::vector<std::string> servers = Servers(tb_);
  // The close box keeps its place at the caption's right end.
  ASSERT_TRUE(ClickAt(larger.x + larger.width - (w.x + w.width - (w.left + 790)), w.y + (w.top - w.y) / 2)) << Log();
  ExpectACleanEnd(servers);
}

}  // namespace
