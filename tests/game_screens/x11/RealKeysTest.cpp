// A player's typing reaching the owner that holds the keyboard focus: the
// game's main window (opened by the master picture layer) inside a shell
// window on a real X server (Xvfb, started and stopped here by its id),
// shown by the SDL2 backend, typed into with xdotool. Skipped when Xvfb,
// xdotool or the SDL2 backend is missing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "duvo/core/EventArgs.h"
#include "duvo/core/EventCodes.h"
#include "duvo/core/xError.h"
#include "duvo/gfx/xCanvasHost.h"
#include "duvo/media/SharedConstants.h"
#include "game/screens/KeyboardFocus.h"
#include "game/screens/PictureLayer.h"
#include "game/xKeyQueue.h"
#include "plat/display.h"
#include "plat/queue.h"
#include "plat/window.h"

// Starts a private X server, opens the game's main window inside a shell window on it and types
// into it with an outside program, to see which of three handlers receives the keys. Helpers start
// programs, wait for them to end and poll for conditions. The order matters: the server must be up
// before the display is chosen, the shell must exist before the picture layer opens its window in
// it, and the event tree must be executed repeatedly for windows and keys to get through.
extern char** environ;

namespace {

pid_t spawn(const std::vector<std::string>& args) {
  // posix_spawn takes writable strings, so argv points into this copy, which has to live until the
  // call returns.
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  // Output and errors of the child go to /dev/null, to keep them out of the test's own.
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  // There is no search of the PATH, so the first argument must be a full path. Failure comes back
  // as an error number, not as -1.
  const int failed = posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&quiet);
  return failed ? -1 : pid;
}

int runToEnd(const std::vector<std::string>& args) {
  const pid_t pid = spawn(args);
  if (pid < 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  // A program ended by a signal gives -1, the same as one that could not be started.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Waits for a condition, up to `ms`, checking every 20 ms.
template <class F>
bool waitFor(F condition, int ms) {
  for (int waited = 0; waited < ms; waited += 20) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // One last check, for a condition that came true during the final sleep. Only the sleeps count
  // towards the limit, not the time the condition takes.
  return condition();
}

class XServer {
 public:
  bool start() {
    // The first number tried depends on the process id, so runs side by side tend to begin apart:
    // id 130 gives 70 + 10 = 80. Numbers with a lock file are passed over.
    for (int n = 70 + getpid() % 60; n < 220; ++n) {
      if (std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
      display_ = ":" + std::to_string(n);
      const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
      pid_ = spawn({"/usr/bin/Xvfb", display_, "-screen", "0", "640x480x24", "-nolisten", "tcp"});
      // The server is ready to be reached once its socket exists. If it does not appear in time,
      // the start fails and no further number is tried.
      return pid_ > 0 && waitFor([&] { return std::filesystem::exists(socket); }, 5000);
    }
    return false;
  }
  ~XServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status;
      // Collects the ended server, so it does not stay behind as a zombie and is gone before the
      // test goes on.
      waitpid(pid_, &status, 0);
    }
  }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

class Owner : public EventHandler {
 public:
  explicit Owner(EventHandler* parent) : EventHandler(parent) {}
  int HandleEvent(Msg& event) override {
    if (event.GetCode() == ET_Key) keys += static_cast<char>(EventArgs::Key(event));
    return 0;
  }
  std::string keys;
};

TEST(RealKeys, TypingReachesOnlyTheOwnerHoldingTheFocus) {
  if (!std::filesystem::exists("/usr/bin/Xvfb") || !std::filesystem::exists("/usr/bin/xdotool"))
    GTEST_SKIP() << "Xvfb or xdotool missing";
  XServer x;
  ASSERT_TRUE(x.start());
  // Both variables are set before the backend is asked for below, since they decide which one it
  // is and where it connects.
  setenv("DISPLAY", x.display().c_str(), 1);
  setenv("ZEV_DISPLAY", "sdl", 1);
  if (std::string(plat::activeDisplayBackend().name()) != "sdl") GTEST_SKIP() << "built without the SDL2 backend";

  plat::WindowClass wc;
  wc.className = "RealKeysShell";
  wc.windowProc = [](plat::HWND h, plat::UINT m, plat::WPARAM w, plat::LPARAM l) { return plat::defWindowProc(h, m, w, l); };
  ASSERT_NE(plat::registerClass(wc), 0);
  plat::HWND shell = plat::createWindow(0, "RealKeysShell", "shell", plat::WS_POPUP | plat::WS_VISIBLE, 0, 0, 640, 480,
                                        nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(shell, nullptr);
  xCanvasHost host;
  host.parent = shell;
  // Set before Load, which opens the main window and needs the shell as its parent.
  xSetCanvasHost(host);

  EventHandler root(nullptr);
  auto master = std::make_unique<PictureLayer>(&root, 1);
  ASSERT_EQ(xGuard([&] { master->Load(-1, crectDefaultBounds, 0, nullptr); }), 0);
  {
    KeyboardFocus focusMaster(&root, 1);
    Owner a(&root), b(&root), c(&root);
    // The order of creation is the order of the focus: from the first owner, FocusNext goes to the
    // second.
    KeyboardFocus fa(&a, 0), fb(&b, 0), fc(&c, 0);
    fa.TakeFocus();
    fa.FocusNext();  // to b

    // Tried again until it works, as the shell may not be visible yet; each try executes the event
    // tree first so the window can get there.
    ASSERT_TRUE(waitFor(
        [&] {
          root.execute();
          return runToEnd({"/usr/bin/xdotool", "search", "--onlyvisible", "--name", "shell", "windowfocus", "--sync"}) ==
                 0;
        },
        5000));
    // The X focus is on the shell, so the focus inside the program is put on the main window
    // before typing.
    plat::setFocus(GetMainWindowHandle());
    ASSERT_EQ(runToEnd({"/usr/bin/xdotool", "type", "--delay", "30", "abc"}), 0);
    waitFor(
        [&] {
          root.execute();
          return b.keys.size() >= 3;
        },
        5000);
    // The wait may run out, so the keys are compared here; the other two owners must have received
    // none.
    EXPECT_EQ(b.keys, "abc");
    EXPECT_EQ(a.keys, "");
    EXPECT_EQ(c.keys, "");
  }
  // The picture layer goes before the shell its window lies in, and the host is reset so that no
  // handle to the destroyed shell remains.
  master.reset();
  plat::destroyWindow(shell);
  xSetCanvasHost(xCanvasHost{});
}

}  // namespace
