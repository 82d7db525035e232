// SIGINT and SIGTERM reach a program with a window as WM_CLOSE, then WM_QUIT
// after the grace time; a second signal ends it at once.
#include <signal.h>

#include "SdlFixture.h"

namespace plat::test {
namespace {

class SdlSignals : public SdlDisplay {};

struct RunningApp {
  pid_t pid = -1;
  int out = -1;
  // Starts the window program; false when it did not say "ready".
  bool start(const std::string& title, const std::string& mode, int graceMs) {
    const std::string grace = std::to_string(graceMs);
    std::vector<std::string> args = {ZEV_WINDOW_APP, title, mode, grace};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    out = fds[0];
    return spawned == 0 && readLine(10000) == "ready";
  }
  std::string readLine(int timeoutMs) {
    std::string line;
    pollfd p{out, POLLIN, 0};
    char c = 0;
    while (poll(&p, 1, timeoutMs) == 1 && read(out, &c, 1) == 1 && c != '\n') line.push_back(c);
    return line;
  }
  // The exit status within the time-out; -1 when still running (then it is killed).
  int exitStatus(int timeoutMs) {
    int status = 0;
    const bool ended = waitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, timeoutMs);
    if (!ended) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  ~RunningApp() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (out >= 0) close(out);
  }
};

TEST_F(SdlSignals, CloseThenQuitThenEndAtOnce) {
  struct Case {
    const char* what;
    int signal;
    int count;
    const char* mode;
    int graceMs;
    int status;  // the program's exit status
  } cases[] = {
      {"SIGTERM closes the window, which quits", SIGTERM, 1, "close", 30000, 0},
      {"Ctrl-C does the same", SIGINT, 1, "close", 30000, 0},
      {"a refused close ends with WM_QUIT after the grace time", SIGTERM, 1, "refuse", 300, 3},
      {"a second signal ends at once", SIGTERM, 2, "refuse", 30000, 128 + SIGTERM},
  };
  for (const Case& c : cases) {
    RunningApp app;
    ASSERT_TRUE(app.start("signals", c.mode, c.graceMs)) << c.what;
    ASSERT_TRUE(x.xdotool({"search", "--sync", "--onlyvisible", "--name", "^signals$"})) << c.what;
    kill(app.pid, c.signal);
    if (c.count == 2) {
      // The first is refused (the program says so), then the second comes.
      ASSERT_EQ(app.readLine(10000), "refused") << c.what;
      kill(app.pid, c.signal);
    }
    // Well within the 30 s grace time where it matters.
    EXPECT_EQ(app.exitStatus(10000), c.status) << c.what;
  }
}

}  // namespace
}  // namespace plat::test
