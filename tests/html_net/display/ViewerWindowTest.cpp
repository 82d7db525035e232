// The page viewer in a real window: Xvfb (started and stopped here by its
// id), the viewer on its SDL2 backend, real X input from xdotool, the screen
// read back with ImageMagick's import. A page of numbered lines is shown, and
// Page Down moves it up by the window's height less 24 pixels.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../NetPeers.h"
#include "plat/display.h"

namespace html::test {
namespace {

using html_net::fs::exists;

class Process {
 public:
  explicit Process(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    std::vector<char*> argv, envp;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (char** e = environ; *e; ++e) envp.push_back(*e);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
  }
  ~Process() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status;
    ::waitpid(pid_, &status, 0);
  }
  bool Started() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
};

bool Shell(const std::string& command) { return std::system(command.c_str()) == 0; }

struct Shot {
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x] & 0xFFFFFF; }
};

TEST(ViewerWindowTest, PageDownScrollsThePageInARealWindow) {
  for (const char* tool : {"/usr/bin/Xvfb", "/usr/bin/xdotool", "/usr/bin/import"})
    if (!exists(tool)) GTEST_SKIP() << tool << " is missing";
  std::string folder = html_net::CaseFolder();
  std::string page = folder + "/lines.html";
  std::string text = "<body bgcolor=white>";
  for (int i = 0; i < 80; ++i) text += "Line number " + std::to_string(i) + " of the page<br>";
  html_net::WriteFile(page, text + "</body>");

  std::string display;
  std::unique_ptr<Process> x;
  for (int n = 150 + getpid() % 50; n < 250 && !x; ++n) {
    if (exists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
    display = ":" + std::to_string(n);
    x = std::make_unique<Process>(std::vector<std::string>{"/usr/bin/Xvfb", display, "-screen", "0", "640x480x24",
                                                           "-nolisten", "tcp"});
    std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
    if (!html_net::Eventually([&] { return exists(socket); }, 10)) x.reset();
  }
  ASSERT_TRUE(x) << "no Xvfb display could be started";

  Process viewer({ZEV_PAGEVIEW, "--size", "400x300", page}, {"DISPLAY=" + display, "ZEV_DISPLAY=sdl"});
  ASSERT_TRUE(viewer.Started());
  std::string file = folder + "/shot.png";
  auto shot = [&] {
    Shot s;
    if (Shell("/usr/bin/import -display " + display + " -window root png:" + file + " 2>/dev/null"))
      plat::loadPng(file, &s.pixels, &s.width, &s.height);
    return s;
  };
  // The window at (40, 40): wait until its page is drawn and stays the same.
  auto dark = [](const Shot& s) {
    int n = 0;
    for (int y = 40; y < 340 && s.width; ++y)
      for (int xx = 40; xx < 440; ++xx) n += s.At(xx, y) < 0x404040;
    return n;
  };
  Shot before;
  ASSERT_TRUE(html_net::Eventually([&] {
    Shot a = shot();
    if (dark(a) < 500) return false;
    Shot b = shot();
    before = b;
    return a.pixels == b.pixels;
  }, 30)) << "the viewer's window never showed the page";

  // Real input: the pointer into the window gives it the keyboard, then Page Down.
  std::string xdo = "DISPLAY=" + display + " /usr/bin/xdotool ";
  ASSERT_TRUE(Shell(xdo + "mousemove 200 200"));
  ASSERT_TRUE(Shell(xdo + "key Next"));
  // Rows 276 to 299 of the window before are rows 0 to 23 after: the page
  // moved up by 300 - 24 pixels.
  auto moved = [&](const Shot& after) {
    for (int y = 0; y < 24; ++y)
      for (int xx = 0; xx < 400; ++xx)
        if (after.At(40 + xx, 40 + y) != before.At(40 + xx, 40 + 276 + y)) return false;
    return true;
  };
  EXPECT_TRUE(html_net::Eventually([&] { return moved(shot()); }, 20)) << "Page Down did not scroll the page";
}

}  // namespace
}  // namespace html::test
