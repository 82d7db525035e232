// A player's click reaching a widget: the game's screen window inside a
// shell window on a real X server (Xvfb, started and stopped here by its id),
// shown by the SDL2 backend, clicked with xdotool. Skipped when Xvfb,
// xdotool or the SDL2 backend is missing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "duvo/core/EventCodes.h"
#include "duvo/core/EventHandler.h"
#include "duvo/core/Msg.h"
#include "duvo/core/xError.h"
#include "duvo/gfx/MouseInput.h"
#include "duvo/gfx/WinScreenCanvas.h"
#include "duvo/gfx/xCanvasHost.h"
#include "plat/display.h"
#include "plat/queue.h"
#include "plat/window.h"

extern char** environ;

namespace {

// Starts a program with its output sent to /dev/null.
pid_t spawn(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  std::vector<std::string> copy = args;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&quiet);
  return failed ? -1 : pid;
}

int runToEnd(const std::vector<std::string>& args) {
  const pid_t pid = spawn(args);
  if (pid < 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Waits for a condition, up to `ms`, checking every 20 ms.
template <class F>
bool waitFor(F condition, int ms) {
  for (int waited = 0; waited < ms; waited += 20) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return condition();
}

class XServer {
 public:
  bool start() {
    for (int n = 60 + getpid() % 60; n < 200; ++n) {
      if (std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
      display_ = ":" + std::to_string(n);
      const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
      pid_ = spawn({"/usr/bin/Xvfb", display_, "-screen", "0", "640x480x24", "-nolisten", "tcp"});
      return pid_ > 0 && waitFor([&] { return std::filesystem::exists(socket); }, 5000);
    }
    return false;
  }
  ~XServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status;
      waitpid(pid_, &status, 0);
    }
  }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

class Widget : public EventHandler {
 public:
  explicit Widget(EventHandler* parent) : EventHandler(parent) {}
};

plat::LRESULT shellProc(plat::HWND h, plat::UINT m, plat::WPARAM w, plat::LPARAM l) {
  return plat::defWindowProc(h, m, w, l);
}

void pumpAll() {
  plat::MSG msg;
  while (plat::peekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE)) plat::dispatchMessage(&msg);
  plat::presentDirtyWindows();
}

TEST(RealMouse, AClickOnTheScreenWindowReachesTheWidgetUnderIt) {
  if (!std::filesystem::exists("/usr/bin/Xvfb") || !std::filesystem::exists("/usr/bin/xdotool"))
    GTEST_SKIP() << "Xvfb or xdotool missing";
  XServer x;
  ASSERT_TRUE(x.start());
  setenv("DISPLAY", x.display().c_str(), 1);
  setenv("ZEV_DISPLAY", "sdl", 1);
  if (std::string(plat::activeDisplayBackend().name()) != "sdl") GTEST_SKIP() << "built without the SDL2 backend";

  plat::WindowClass wc;
  wc.className = "RealMouseShell";
  wc.windowProc = shellProc;
  ASSERT_NE(plat::registerClass(wc), 0);
  plat::HWND shell = plat::createWindow(0, "RealMouseShell", "shell", plat::WS_POPUP | plat::WS_VISIBLE, 0, 0, 320, 240,
                                        nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(shell, nullptr);
  xCanvasHost host;
  host.parent = shell;
  host.left = 20;
  host.top = 10;
  host.right = 300;
  host.bottom = 230;
  xSetCanvasHost(host);
  WinScreenCanvas screen;
  ASSERT_EQ(xGuard([&] { screen.Create("RealMouseScreen"); }), 0);

  EventHandler root(nullptr);
  MouseInput master(&root, true);
  Widget widget(&root);
  MouseInput input(&widget, false);
  input.SetArea(xRect(40, 30, 90, 60), 1);

  // The window is on the X screen once the server reports it mapped.
  ASSERT_TRUE(waitFor(
      [&] {
        pumpAll();
        return runToEnd({"/usr/bin/xdotool", "search", "--onlyvisible", "--name", "shell"}) == 0;
      },
      5000));
  ASSERT_EQ(runToEnd({"/usr/bin/xdotool", "mousemove", "--sync", "65", "45", "click", "1"}), 0);
  std::vector<Msg> events;
  waitFor(
      [&] {
        pumpAll();
        Msg m;
        // The pointer's way there may bring moves; the buttons are what count.
        while (widget.RemoveHeadEventQueue(&m))
          if (m.GetCode() != ET_MouseMove) events.push_back(m);
        return events.size() >= 2;
      },
      5000);
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events[0].GetCode(), ET_MouseDown);
  EXPECT_EQ(events[0].GetParamShort(0), 5);
  EXPECT_EQ(events[0].GetParamShort(1), 5);
  EXPECT_EQ(events[0].GetParamShort(2), 45);
  EXPECT_EQ(events[0].GetParamShort(3), 35);
  EXPECT_EQ(events[1].GetCode(), ET_MouseUp);
  plat::destroyWindow(screen.Window());
  plat::destroyWindow(shell);
}

}  // namespace
