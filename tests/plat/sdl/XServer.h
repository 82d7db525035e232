#pragma once
// A private X server (Xvfb) for one test program, started with -displayfd so
// its display number comes back when it is ready, and stopped by its id; the
// X tools the tests drive it with (xdotool for real input, ImageMagick's
// import for screenshots), run as programs with an argument vector.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "plat/display.h"

extern char** environ;

namespace plat::test {

// Runs a program to its end; its exit status, or -1 when it could not start.
inline int runProgram(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs a program to its end and returns what it printed (empty when it failed).
inline std::string programOutput(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  std::string out;
  char buffer[256];
  ssize_t n;
  while (spawned == 0 && (n = read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

// Waits up to timeoutMs for a condition, looking again every few milliseconds.
inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

class XServer {
 public:
  // Starts Xvfb with one screen of that size; false when it cannot.
  bool start(int width, int height) {
    if (access("/usr/bin/Xvfb", X_OK) != 0) return false;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    const std::string fd = std::to_string(fds[1]);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // -noreset: the server would write its number again after its last client
    // left, into a pipe no longer read.
    std::vector<std::string> args = {"/usr/bin/Xvfb", "-displayfd", fd,    "-screen", "0",
                                     screen,          "-nolisten", "tcp", "-noreset"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The server writes its display number to our pipe: its end stays open in it.
    posix_spawn_file_actions_adddup2(&actions, fds[1], fds[1]);
    // What the server says goes to a log beside the other test output.
    const std::string log = (std::filesystem::temp_directory_path() / ("zev-xvfb-" + std::to_string(getpid()) + ".log")).string();
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
      close(fds[0]);
      return false;
    }
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    while (poll(&p, 1, 10000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') number.push_back(c);
    close(fds[0]);
    if (number.empty()) return false;
    display_ = ":" + number;
    setenv("DISPLAY", display_.c_str(), 1);
    return true;
  }
  ~XServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status;
      waitpid(pid_, &status, 0);
    }
  }
  const std::string& display() const { return display_; }

  // xdotool with these arguments; true when it succeeded.
  bool xdotool(const std::vector<std::string>& args) const {
    std::vector<std::string> all = {"xdotool"};
    all.insert(all.end(), args.begin(), args.end());
    return runProgram(all) == 0;
  }

  // Waits until a window of that title is on the screen and has the keyboard.
  bool waitForFocusedWindow(const std::string& title, int timeoutMs = 5000) const {
    // A search can fail on a window going away meanwhile: look again until the time-out.
    std::string id;
    if (!waitUntil([&] {
          id = programOutput({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"});
          return !id.empty() && id.find('\n') == std::string::npos;
        }, timeoutMs))
      return false;
    return waitUntil([&] { return programOutput({"xdotool", "getwindowfocus"}) == id; }, timeoutMs);
  }

  // The whole screen as 0x00RRGGBB pixels.
  bool screenshot(std::vector<uint32_t>* pixels, int* width, int* height) const {
    const std::string shot = (std::filesystem::temp_directory_path() /
                              ("zev-x-" + std::to_string(getpid()) + ".png")).string();
    const bool ok = runProgram({"import", "-display", display_, "-window", "root", "png:" + shot}) == 0 &&
                    loadPng(shot, pixels, width, height);
    std::filesystem::remove(shot);
    return ok;
  }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace plat::test
