#pragma once
// What the tests that meet a real X server share: programs started with an
// argument vector (output to /dev/null), a bounded wait on a condition, and
// an Xvfb server of its own on a free display, stopped by its id.

#include "plat/display.h"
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

extern char** environ;

namespace realx {

// Starts a program with its output sent to /dev/null; its id, or -1.
inline pid_t spawn(const std::vector<std::string>& args) {
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&quiet);
  return failed ? -1 : pid;
}

// Runs a program to its end; its exit code, or -1.
inline int runToEnd(const std::vector<std::string>& args) {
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

inline bool toolsPresent() {
  return std::filesystem::exists("/usr/bin/Xvfb") && std::filesystem::exists("/usr/bin/xdotool");
}

// An Xvfb of 640 x 480 x 24 on the first free display from `first` on.
class XServer {
 public:
  bool start(int first) {
    for (int n = first; n < first + 150; ++n) {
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
      // The display backend lets go of the server first: Xlib ends the
      // process when its connection breaks under it.
      plat::activeDisplayBackend().shutdown(2000);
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

}  // namespace realx
