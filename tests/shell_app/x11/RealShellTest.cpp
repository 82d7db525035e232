// ZEVshell in a real SDL2 window on a real X server (Xvfb, started and
// stopped here by its id) against the whole testbed, driven with real X
// input (xdotool) and looked at through screenshots of the X screen
// (ImageMagick's import), as a member sees it: the Login dialog typed into,
// the splash movie (Esc ends it), the start
// page with the game frame, a banner in the ad place, an image button that
// lights up under the pointer, and the window's close button, which ends
// the shell and opens the sponsor's page. The screenshots are kept in
// <build>/shell_app_screens/. Skipped when Xvfb, xdotool or import is missing.
#include <gtest/gtest.h>

#include <chrono>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ShellProgram.h"

namespace {

namespace fs = std::filesystem;
using shell_program::ShellProcess;
using shell_program::Spawn;
using shell_program::Testbed;
using shell_program::WaitExit;
using shell_program::WaitFor;

bool ToolsPresent() {
  for (const char* tool : {"/usr/bin/Xvfb", "/usr/bin/xdotool", "/usr/bin/import", "/usr/bin/convert"})
    if (!fs::exists(tool)) return false;
  return true;
}

// An Xvfb of 1024 x 768 x 24 on a free display.
class XServer {
 public:
  XServer() {
    for (int n = 40 + getpid() % 100; n < 240; ++n) {
      if (fs::exists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
      display_ = ":" + std::to_string(n);
      pid_ = Spawn({"/usr/bin/Xvfb", display_, "-screen", "0", "1024x768x24", "-nolisten", "tcp"}, {}, "/dev/null");
      if (pid_ > 0 && WaitFor([&] { return fs::exists("/tmp/.X11-unix/X" + std::to_string(n)); }, 5000)) return;
      Stop();
    }
  }
  ~XServer() { Stop(); }
  void Stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    WaitExit(pid_, 10000);
    pid_ = -1;
  }
  bool Running() const { return pid_ > 0; }
  const std::string& Display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// The X screen as RGB pixels, read back from a PNG that import wrote.
struct Screen {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  // Pixels of exactly that colour inside the rectangle.
  int Count(int x0, int y0, int x1, int y1, unsigned colour) const {
    int n = 0;
    for (int y = y0; y < y1 && y < height; ++y)
      for (int x = x0; x < x1 && x < width; ++x) {
        const unsigned char* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        n += (unsigned(p[0]) << 16 | unsigned(p[1]) << 8 | p[2]) == colour;
      }
    return n;
  }
};

class RealShell : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ToolsPresent()) GTEST_SKIP() << "Xvfb, xdotool or ImageMagick missing";
    ASSERT_TRUE(x_.Running());
    shots_ = std::string(ZEV_TEST_BINARY_DIR) + "/shell_app_screens";
    fs::create_directories(shots_);
  }
  int Run(const std::vector<std::string>& args) {
    const pid_t pid = Spawn(args, {{"DISPLAY", x_.Display()}}, "/dev/null");
    return pid > 0 ? WaitExit(pid, 20000) : -1;
  }
  // A screenshot kept under that name.
  Screen Shot(const std::string& name) {
    const std::string png = shots_ + "/" + name + ".png", raw = shots_ + "/" + name + ".rgb";
    Screen s;
    if (Run({"/usr/bin/import", "-window", "root", png}) != 0) return s;
    if (Run({"/usr/bin/convert", png, "-depth", "8", "rgb:" + raw}) != 0) return s;
    const std::string bytes = shell_program::ReadFile(raw);
    fs::remove(raw);
    s.width = 1024, s.height = 768;
    s.rgb.assign(bytes.begin(), bytes.end());
    if (s.rgb.size() != 1024u * 768u * 3u) s = Screen{};
    return s;
  }
  // Takes screenshots until one shows what `shows` looks for.
  bool ShotShowing(const std::string& name, const std::function<bool(const Screen&)>& shows, int ms = 30000) {
    return WaitFor([&] { return shows(Shot(name)); }, ms);
  }
  // What a program printed.
  std::string Output(const std::vector<std::string>& args) {
    const std::string file = shots_ + "/output.txt";
    fs::remove(file);
    const pid_t pid = Spawn(args, {{"DISPLAY", x_.Display()}}, file);
    if (pid <= 0 || WaitExit(pid, 20000) != 0) return {};
    return shell_program::ReadFile(file);
  }
  // KEY=value lines: the value of KEY.
  static std::string Field(const std::string& lines, const std::string& key) {
    const size_t at = lines.find(key + "=");
    if (at == std::string::npos) return {};
    return lines.substr(at + key.size() + 1, lines.find('\n', at) - at - key.size() - 1);
  }
  bool XInput(const std::vector<std::string>& words) {
    std::vector<std::string> args = {"/usr/bin/xdotool"};
    args.insert(args.end(), words.begin(), words.end());
    return Run(args) == 0;
  }

  XServer x_;
  std::string shots_;
};

TEST_F(RealShell, AMemberLogsInSeesTheSplashThePagesAnAdAndClosesTheWindow) {
  Testbed testbed("bannerfrequency = 2\n");
  ASSERT_TRUE(testbed.Started()) << testbed.Log();
  // No script of answers: the Login dialog is a window the member types into.
  ShellProcess shell(testbed, {{"DISPLAY", x_.Display()}, {"ZEV_DISPLAY", "sdl"}, {"ZEV_SHELL_AUTOMATION", ""}});
  ASSERT_TRUE(shell.WaitForLog("Dialog 133 is open in a window.")) << shell.Log() << shell.Output();
  const unsigned kDialogFace = 0xC0C0C0;
  EXPECT_TRUE(ShotShowing("0-login", [&](const Screen& s) { return s.Count(0, 0, 1024, 768, kDialogFace) > 300 * 150; }))
      << shell.Log();
  // The start-up status window (dialog 101 inside the hidden window, at the
  // screen's top left) is up meanwhile.
  EXPECT_FALSE(Output({"/usr/bin/xdotool", "search", "--onlyvisible", "--name", "^ZEVshell "}).empty());
  EXPECT_GT(Shot("0-login").Count(0, 0, 340, 90, kDialogFace), 250 * 50);
  // The member name has the focus; Tab goes to the password, Enter is OK.
  // The keys come at a person's pace, so each reaches the control that then has the focus.
  // The start-up status window is up beside the dialog; the keys are the
  // dialog's, which was activated last.
  ASSERT_TRUE(XInput({"mousemove", "--sync", "512", "384"}));
  ASSERT_TRUE(XInput({"type", "--delay", "120", "guest\tzevplay"}));
  ASSERT_TRUE(XInput({"key", "Return"}));
  ASSERT_TRUE(shell.WaitForLog("The main window is shown.")) << shell.Log() << shell.Output();
  EXPECT_NE(shell.Log().find("Dialog 133 ended with 1."), std::string::npos) << shell.Log();

  // The window: its client area (800 x 600) inside the frame plat draws. Once
  // signed in to the game it carries the game's product name ("Zantor").
  int frameX = 0, frameY = 0, frameWidth = 0, frameHeight = 0;
  ASSERT_TRUE(WaitFor([&] {
    const std::string out = Output({"/usr/bin/xdotool", "search", "--name", "^(ZEVShell|Zantor)$", "getwindowgeometry", "--shell"});
    return std::sscanf(Field(out, "X").c_str(), "%d", &frameX) == 1 &&
           std::sscanf(Field(out, "Y").c_str(), "%d", &frameY) == 1 &&
           std::sscanf(Field(out, "WIDTH").c_str(), "%d", &frameWidth) == 1 &&
           std::sscanf(Field(out, "HEIGHT").c_str(), "%d", &frameHeight) == 1;
  }, 10000)) << Output({"/usr/bin/xdotool", "search", "--name", ".", "getwindowname", "%@"}) << shell.Log();
  const int border = (frameWidth - 800) / 2;
  const int left = frameX + border, top = frameY + frameHeight - 600 - border;

  // The splash movie: its dark blue stage fills the window; Esc ends it and
  // the sponsor's movie follows.
  const unsigned kSplashStage = 0x102060;
  EXPECT_TRUE(ShotShowing("1-splash", [&](const Screen& s) {
    return s.Count(left, top, left + 800, top + 590, kSplashStage) > 800 * 500;
  })) << shell.Log();
  ASSERT_TRUE(XInput({"key", "Escape"}));
  EXPECT_TRUE(shell.WaitForLog("Esc ends the splash movie.")) << shell.Log();
  EXPECT_TRUE(shell.WaitForLog("splash.swf has ended.")) << shell.Log();

  // The start page: the game frame (640 x 480 at the bottom left) and the
  // side page's background to its right; a banner of the ad server (a
  // solid red, green or blue 120 x 30 picture) in the ad place.
  ASSERT_TRUE(shell.WaitForLog("The display is enabled.")) << shell.Log();
  const unsigned kSidePage = 0x102060;
  auto bannerPixels = [&](const Screen& s) {
    int n = 0;
    for (unsigned colour : {0xFF0000u, 0x00FF00u, 0x0000FFu}) n += s.Count(left + 600, top, left + 800, top + 120, colour);
    return n;
  };
  EXPECT_TRUE(ShotShowing("2-start-page", [&](const Screen& s) {
    return s.Count(left + 650, top + 130, left + 790, top + 590, kSidePage) > 140 * 300 && bannerPixels(s) >= 120 * 30;
  })) << shell.Log();
  // The banners rotate: another colour comes.
  const Screen first = Shot("3-ad");
  auto dominant = [&](const Screen& s) {
    unsigned best = 0;
    int most = 0;
    for (unsigned colour : {0xFF0000u, 0x00FF00u, 0x0000FFu}) {
      const int n = s.Count(left + 600, top, left + 800, top + 120, colour);
      if (n > most) most = n, best = colour;
    }
    return best;
  };
  const unsigned firstBanner = dominant(first);
  EXPECT_TRUE(ShotShowing("4-next-ad", [&](const Screen& s) { return dominant(s) != firstBanner && dominant(s); }))
      << shell.Log();

  // An image button lights up under the pointer (its yellow picture).
  ASSERT_TRUE(XInput({"mousemove", "--sync", "10", "10"}));
  const unsigned kButtonLit = 0xFFD020;
  const Screen before = Shot("5-buttons");
  const int litBefore = before.Count(left, top, left + 600, top + 120, kButtonLit);
  bool lit = false;
  for (int x = left + 250; x < left + 560 && !lit; x += 40) {
    ASSERT_TRUE(XInput({"mousemove", "--sync", std::to_string(x), std::to_string(top + 30)}));
    lit = ShotShowing("6-button-lit",
                      [&](const Screen& s) { return s.Count(left, top, left + 600, top + 120, kButtonLit) > litBefore + 1000; },
                      1000);
  }
  EXPECT_TRUE(lit);

  // The window's close button, in the caption's top-right corner.
  ASSERT_TRUE(XInput({"mousemove", "--sync", std::to_string(frameX + frameWidth - border - 10),
                      std::to_string(frameY + (top - frameY) / 2), "click", "1"}));
  EXPECT_EQ(shell.WaitForExit(), 0) << shell.Log() << shell.Output();
  const std::string log = shell.Log();
  EXPECT_NE(log.find("The main window closes."), std::string::npos) << log;
  EXPECT_NE(log.find("Shutting down, please wait ..."), std::string::npos);
  EXPECT_EQ(shell.BrowserPages(), "http://127.0.0.1:" + std::to_string(testbed.Port(4)) + "/click?ad=sponsor\n");
}

TEST_F(RealShell, FullScreenShowsTheShellOverTheWholeScreenAndTheCloseKeepsTheDesktop) {
  // The screen has no 800 x 600 mode: plat shows the window full screen,
  // scaled to fit with bars, and changes no real mode.
  Testbed testbed("fullscreen = 1\nmovies = 0\n");
  ASSERT_TRUE(testbed.Started()) << testbed.Log();
  ShellProcess shell(testbed, {{"DISPLAY", x_.Display()}, {"ZEV_DISPLAY", "sdl"}});
  ASSERT_TRUE(shell.WaitForLog("The display is enabled.")) << shell.Log() << shell.Output();
  // The side page's background, scaled by 768 / 600 across the screen's right part.
  const unsigned kSidePage = 0x102060;
  EXPECT_TRUE(ShotShowing("7-full-screen", [&](const Screen& s) {
    return s.Count(0, 0, 1024, 768, kSidePage) > 150 * 450 * 768 / 600;
  })) << shell.Log();
  EXPECT_EQ(Output({"/usr/bin/xdotool", "getdisplaygeometry"}), "1024 768\n");
  EXPECT_EQ(shell.Close(), 0) << shell.Log() << shell.Output();
  EXPECT_EQ(Output({"/usr/bin/xdotool", "getdisplaygeometry"}), "1024 768\n");
}

// The milliseconds a log line of the shell carries ("... 1234 ms: text"); -1 when absent.
long LoggedAt(const std::string& log, const std::string& text) {
  const size_t at = log.find(" ms: " + text);
  if (at == std::string::npos) return -1;
  size_t digits = at;
  while (digits > 0 && std::isdigit(static_cast<unsigned char>(log[digits - 1]))) --digits;
  return std::atol(log.c_str() + digits);
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The sponsor's movie may not be ended with Esc: only the splash is. Esc
// during the splash ends it; Esc during the sponsor's movie does nothing,
// and the sponsor's page opens at the close, as the sponsor played.
TEST_F(RealShell, EscEndsTheSplashButNeverTheSponsorsMovie) {
  Testbed testbed("", true, true);
  ASSERT_TRUE(testbed.Started()) << testbed.Log();
  ShellProcess shell(testbed, {{"DISPLAY", x_.Display()}, {"ZEV_DISPLAY", "sdl"}});
  ASSERT_TRUE(shell.WaitForLog("Playing ")) << shell.Log() << shell.Output();
  ASSERT_TRUE(XInput({"search", "--onlyvisible", "--name", "^(ZEVShell|Zantor)$", "windowfocus", "--sync", "key",
                      "Escape"}));
  ASSERT_TRUE(shell.WaitForLog("Esc ends the splash movie.")) << shell.Log();
  ASSERT_TRUE(WaitFor([&] { return Count(shell.Log(), "Playing ") == 2; }, 60000)) << shell.Log();
  const std::string log = shell.Log();
  const size_t named = log.find("The sponsor movie is ");
  ASSERT_NE(named, std::string::npos) << log;
  const std::string sponsor = log.substr(named + 21, log.find(".swf", named) + 4 - named - 21);
  // A person presses Esc through the sponsor's movie.
  for (int i = 0; i < 3 && shell.Log().find("The movie " + sponsor + " has ended.") == std::string::npos; ++i)
    ASSERT_TRUE(XInput({"key", "--delay", "300", "Escape"}));
  ASSERT_TRUE(shell.WaitForLog("The movie " + sponsor + " has ended.")) << shell.Log();
  const std::string played = shell.Log();
  EXPECT_EQ(Count(played, "Esc ends the splash movie."), 1u) << played;
  // The testbed's sponsor movie lasts about 4 s.
  EXPECT_GE(LoggedAt(played, "The movie " + sponsor + " has ended.") - LoggedAt(played, "Playing " + sponsor + "."), 3000)
      << played;
  ASSERT_TRUE(shell.WaitForLog("The display is enabled.")) << shell.Log();
  EXPECT_EQ(shell.Close(), 0) << shell.Log() << shell.Output();
  EXPECT_NE(shell.BrowserPages().find("/click?ad=sponsor"), std::string::npos) << shell.BrowserPages();
}

// The sponsor's end page is the sponsor's due for a movie the member saw:
// closed during the splash, with the sponsor known but not yet played, the
// shell opens its own end page.
TEST_F(RealShell, TheSponsorsEndPageOpensOnlyOnceTheSponsorPlayed) {
  Testbed testbed("", true, true);
  ASSERT_TRUE(testbed.Started()) << testbed.Log();
  ShellProcess shell(testbed, {{"DISPLAY", x_.Display()}, {"ZEV_DISPLAY", "sdl"}});
  ASSERT_TRUE(shell.WaitForLog("Playing ")) << shell.Log() << shell.Output();
  ASSERT_TRUE(shell.WaitForLog("The sponsor movie is ")) << shell.Log();
  ASSERT_EQ(Count(shell.Log(), "Playing "), 1u) << "still in the splash: " << shell.Log();
  EXPECT_EQ(shell.Close(), 0) << shell.Log() << shell.Output();
  EXPECT_EQ(Count(shell.Log(), "Playing "), 1u) << "the sponsor never played: " << shell.Log();
  const std::string pages = shell.BrowserPages();
  EXPECT_EQ(pages.find("/click?ad=sponsor"), std::string::npos) << pages;
  EXPECT_NE(pages.find("/pages/goodbye.html"), std::string::npos) << pages;
}

// In full screen the shell follows the foreground: another program's window
// given the keyboard minimises it (Back to Game comes up), but only after
// the inactive limit, 20 ticks of 150 ms at first and 5 once the window has
// been shown 15 s. Back to Game's Enter brings the shell back.
TEST_F(RealShell, FullScreenMinimisesOnlyAfterAnotherProgramKeptTheKeyboardPastTheLimit) {
  Testbed testbed("fullscreen = 1\nmovies = 0\n");
  ASSERT_TRUE(testbed.Started()) << testbed.Log();
  // No script of answers: Back to Game is a window, as the Login dialog is.
  ShellProcess shell(testbed, {{"DISPLAY", x_.Display()}, {"ZEV_DISPLAY", "sdl"}, {"ZEV_SHELL_AUTOMATION", ""}});
  ASSERT_TRUE(shell.WaitForLog("Dialog 133 is open in a window.")) << shell.Log() << shell.Output();
  ASSERT_TRUE(XInput({"mousemove", "--sync", "512", "384"}));
  ASSERT_TRUE(XInput({"type", "--delay", "120", "guest\tzevplay"}));
  ASSERT_TRUE(XInput({"key", "Return"}));
  ASSERT_TRUE(shell.WaitForLog("The display is enabled.")) << shell.Log() << shell.Output();
  const auto enabled = std::chrono::steady_clock::now();
  const pid_t other = Spawn({ZEV_WINDOW_APP, "other", "close", "300"}, {{"DISPLAY", x_.Display()}, {"ZEV_DISPLAY", "sdl"}},
                            shots_ + "/other.out");
  ASSERT_GT(other, 0);
  struct StopOther {
    pid_t pid;
    ~StopOther() {
      ::kill(pid, SIGTERM);
      WaitExit(pid, 10000);
    }
  } stopOther{other};
  ASSERT_TRUE(WaitFor([&] { return XInput({"search", "--onlyvisible", "--name", "^other$"}); }, 10000));

  // The side page's background, scaled by 768 / 600 across the screen's right part.
  const auto fullScreenShell = [](const Screen& s) { return s.Count(0, 0, 1024, 768, 0x102060) > 150 * 450 * 768 / 600; };
  ASSERT_TRUE(ShotShowing("7-full-screen-shell", fullScreenShell)) << shell.Log();

  // The keyboard to the other program; the time until the shell gives way.
  auto minimisedAfter = [&](size_t shownBefore) -> long {
    const auto start = std::chrono::steady_clock::now();
    if (!XInput({"search", "--name", "^other$", "windowfocus", "--sync"})) return -2;
    if (!WaitFor([&] { return Count(shell.Log(), "Back to Game shown") > shownBefore; }, 15000)) return -1;
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
  };
  // Enter on Back to Game: the shell is back in full screen.
  auto backToGame = [&](size_t hiddenBefore) {
    return WaitFor([&] {
      (void)XInput({"search", "--onlyvisible", "--name", "^ZEVshell$", "windowfocus", "--sync", "key", "Return"});
      return Count(shell.Log(), "Back to Game hidden.") > hiddenBefore;
    }, 10000);
  };

  const long first = minimisedAfter(0);
  ASSERT_GE(first, 0) << shell.Log();
  EXPECT_GE(first, 2500) << "21 ticks of 150 ms";
  EXPECT_LE(first, 8000);
  EXPECT_TRUE(ShotShowing("8-minimised", [&](const Screen& s) { return !fullScreenShell(s); }, 10000))
      << "the shell's window is gone from the screen";
  ASSERT_TRUE(backToGame(0)) << shell.Log();
  EXPECT_TRUE(ShotShowing("9-back-to-game", fullScreenShell, 10000)) << "the shell fills the screen again";

  // The quicker limit comes 15 s after the window was shown: the person
  // goes on playing until then.
  ASSERT_TRUE(WaitFor([&] { return std::chrono::steady_clock::now() - enabled > std::chrono::seconds(16); }, 30000));
  const long second = minimisedAfter(1);
  ASSERT_GE(second, 0) << shell.Log();
  EXPECT_GE(second, 600) << "7 ticks of 150 ms";
  EXPECT_LE(second, 2500);
  ASSERT_TRUE(backToGame(1)) << shell.Log();
  EXPECT_EQ(shell.Close(), 0) << shell.Log() << shell.Output();
}

}  // namespace
