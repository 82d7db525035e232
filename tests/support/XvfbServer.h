#pragma once
// An X server for tests that show real windows: Xvfb on a free display
// number, started by the test and stopped by its process id when the object
// goes; and programs run with their output discarded. Tests that show
// windows through the SDL2 backend set DISPLAY and ZEV_DISPLAY=sdl after
// Start and before the first window call (the display is chosen once).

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

namespace zevtest {

// Starts a program (absolute path first) with its output sent to /dev/null; -1 on failure.
inline pid_t SpawnQuiet(const std::vector<std::string>& args) {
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

// Runs a program to its end; its exit status, or -1.
inline int RunQuiet(const std::vector<std::string>& args) {
  const pid_t pid = SpawnQuiet(args);
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) < 0) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class XvfbServer {
 public:
  // Starts Xvfb with one screen of `geometry` ("640x480x24"); waits up to
  // 5 s for its socket. False when it does not come up.
  bool Start(const std::string& geometry = "640x480x24") {
    for (int n = 70 + getpid() % 60; n < 250; ++n) {
      if (std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
      display_ = ":" + std::to_string(n);
      const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
      pid_ = SpawnQuiet({"/usr/bin/Xvfb", display_, "-screen", "0", geometry, "-nolisten", "tcp"});
      for (int waited = 0; pid_ > 0 && waited < 5000; waited += 20) {
        if (std::filesystem::exists(socket)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      return false;
    }
    return false;
  }
  ~XvfbServer() {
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

}  // namespace zevtest
