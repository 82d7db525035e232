#pragma once
// A private X server (Xvfb) for one test program, started with -displayfd so
// that its display number comes back once it is ready (no guessed numbers,
// no lock files looked at), and stopped by its id; and the X tools the tests
// drive it with: xdotool for real input, ImageMagick's import for
// screenshots, run as programs with an argument vector.
//
// start() points DISPLAY at the server, so the SDL2 backend (ZEV_DISPLAY=sdl,
// set before the first window call: the backend is chosen once) and every
// program started afterwards use it. Before the server stops, this process's
// display backend lets go of it: Xlib ends a process whose connection breaks
// under it.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Programs.h"
#include "plat/display.h"

namespace zevtest {

class XServer {
 public:
  XServer() = default;
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;
  ~XServer() { stop(); }

  // Xvfb, xdotool and ImageMagick's import are all installed.
  static bool toolsPresent() {
    for (const char* tool : {"/usr/bin/Xvfb", "/usr/bin/xdotool", "/usr/bin/import"})
      if (access(tool, X_OK) != 0) return false;
    return true;
  }

  // The display backend serves one X server a process and is not started
  // again once it let go of one: true for the first caller only, so a later
  // case of a program run whole skips (ctest also runs each case alone).
  static bool firstInProcess() {
    static std::atomic<bool> used{false};
    return !used.exchange(true);
  }

  // Starts Xvfb with one screen of that size (24 bits); false when it cannot.
  bool start(int width = 640, int height = 480) {
    if (access("/usr/bin/Xvfb", X_OK) != 0) return false;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    const std::string fd = std::to_string(fds[1]);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // -noreset: the server would write its number again after its last client
    // left, into a pipe no longer read.
    const std::vector<std::string> args = {"/usr/bin/Xvfb", "-displayfd", fd,    "-screen", "0",
                                           screen,          "-nolisten", "tcp", "-noreset"};
    std::vector<char*> argv = argumentVector(args);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The server writes its display number to our pipe: its end stays open in it.
    posix_spawn_file_actions_adddup2(&actions, fds[1], fds[1]);
    // What the server says goes to a log, kept when it never came up (it says
    // why) and removed once it has served and ended.
    log_ = (std::filesystem::temp_directory_path() / ("zev-xvfb-" + std::to_string(getpid()) + ".log")).string();
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
      pid_ = -1;
      close(fds[0]);
      return false;
    }
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    while (poll(&p, 1, 10000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') number.push_back(c);
    close(fds[0]);
    if (number.empty()) {
      endServer();
      return false;
    }
    display_ = ":" + number;
    setenv("DISPLAY", display_.c_str(), 1);
    return true;
  }

  // Lets this process's display backend go, then ends the server.
  void stop() {
    if (pid_ <= 0) return;
    plat::activeDisplayBackend().shutdown(2000);
    endServer();
    std::error_code ignored;
    std::filesystem::remove(log_, ignored);
  }

  // ":N"; empty before start.
  const std::string& display() const { return display_; }

  // xdotool with these arguments; true when it succeeded.
  bool xdotool(const std::vector<std::string>& args) const {
    std::vector<std::string> all = {"/usr/bin/xdotool"};
    all.insert(all.end(), args.begin(), args.end());
    return runProgram(all) == 0;
  }

  // Waits until one window of exactly that title is on the screen; its X id, or empty.
  std::string waitForVisibleWindow(const std::string& title, int timeoutMs = 5000) const {
    // A search can fail on a window going away meanwhile: look again until the time-out.
    std::string id;
    if (!waitUntil([&] {
          id = programOutput({"/usr/bin/xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"});
          return !id.empty() && id.find('\n') == std::string::npos;
        }, timeoutMs))
      return {};
    return id;
  }

  // Waits until a window of exactly that title is on the screen and has the keyboard.
  bool waitForFocusedWindow(const std::string& title, int timeoutMs = 5000) const {
    const std::string id = waitForVisibleWindow(title, timeoutMs);
    return !id.empty() && waitUntil([&] { return focusedWindow() == id; }, timeoutMs);
  }

  // The X id of the window that has the keyboard.
  std::string focusedWindow() const { return programOutput({"/usr/bin/xdotool", "getwindowfocus"}); }

  // The whole screen as 0x00RRGGBB pixels.
  bool screenshot(std::vector<uint32_t>* pixels, int* width, int* height) const {
    const std::string shot =
        (std::filesystem::temp_directory_path() / ("zev-x-" + std::to_string(getpid()) + ".png")).string();
    const bool ok = runProgram({"/usr/bin/import", "-display", display_, "-window", "root", "png:" + shot}) == 0 &&
                    plat::loadPng(shot, pixels, width, height);
    std::filesystem::remove(shot);
    return ok;
  }

 private:
  void endServer() {
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }

  pid_t pid_ = -1;
  std::string display_;
  std::string log_;
};

}  // namespace zevtest
