// Windows of another program on the same screen: found by class and title,
// brought to the front, sent and posted messages of plain numbers.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "plat/queue.h"
#include "plat/window.h"

extern char** environ;

namespace {

using namespace plat;

// The other program, on a headless screen this test shares with it.
class OtherProgram {
 public:
  bool start(const std::string& className, const std::string& title) {
    std::vector<std::string> args = {ZEV_REMOTE_WINDOW_APP, className, title};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    out_ = fds[0];
    return spawned == 0 && line(10000) == "ready";
  }
  std::string line(int timeoutMs) {
    std::string text;
    pollfd p{out_, POLLIN, 0};
    char c = 0;
    while (poll(&p, 1, timeoutMs) == 1 && read(out_, &c, 1) == 1 && c != '\n') text.push_back(c);
    return text;
  }
  // Its exit status within the time-out, -1 when it has not ended.
  int ended(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) != pid_) {
      if (std::chrono::steady_clock::now() > deadline) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  pid_t pid() const { return pid_; }
  ~OtherProgram() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
};

class RemoteWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    // A folder of our own for the sockets, and a screen shared by name.
    home_ = std::filesystem::temp_directory_path() / ("zev-remote-" + std::to_string(getpid()));
    std::filesystem::create_directories(home_);
    setenv("ZEV_HOME", home_.c_str(), 1);
    unsetenv("XDG_RUNTIME_DIR");
    setenv("ZEV_HEADLESS_SCREEN", ("remote-test-" + std::to_string(getpid())).c_str(), 1);
  }
  void TearDown() override { std::filesystem::remove_all(home_); }
  std::filesystem::path home_;
};

TEST_F(RemoteWindows, AreFoundBroughtToTheFrontAndSentNumbers) {
  OtherProgram other;
  ASSERT_TRUE(other.start("QLT:ADCONTROL", "ad control"));
  // Our own top-level window, so this process takes part too.
  WindowClass wc;
  wc.className = "RemoteTestLocal";
  wc.windowProc = defWindowProc;
  registerClass(wc);
  HWND mine = createWindow(0, "RemoteTestLocal", "mine", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(findWindow("RemoteTestLocal", ""), mine) << "our own windows first";

  HWND ad = findWindow("QLT:ADCONTROL", "");
  ASSERT_NE(ad, nullptr) << "the other program's window by class";
  EXPECT_EQ(findWindow("qlt:adcontrol", "ad control"), ad) << "class without regard to case, title exactly";
  EXPECT_EQ(findWindow("QLT:ADCONTROL", "other title"), nullptr);
  EXPECT_TRUE(isWindow(ad));
  EXPECT_EQ(getWindowProcessId(ad), static_cast<DWORD>(other.pid()));
  EXPECT_EQ(getClassName(ad), "QLT:ADCONTROL");
  EXPECT_EQ(getWindowText(ad), "ad control");

  EXPECT_EQ(sendMessage(ad, 4031, 0, 0), 7) << "the start notice's answer";
  EXPECT_EQ(sendMessage(ad, 4031, 1, 0), 8);
  LRESULT answer = 0;
  EXPECT_TRUE(sendMessageTimeout(ad, 4031, 2, 0, SMTO_ABORTIFHUNG, 1000, &answer));
  EXPECT_EQ(answer, 9);
  // A message whose parameter is an address means nothing in another process: refused.
  const char* text = "not sent";
  EXPECT_EQ(sendMessage(ad, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)), 0);

  EXPECT_TRUE(setForegroundWindow(ad));
  EXPECT_EQ(other.line(5000), "activated") << "brought to the front in its own process";

  EXPECT_TRUE(postMessage(ad, WM_CLOSE, 0, 0));
  EXPECT_EQ(other.ended(10000), 0) << "closed by the posted WM_CLOSE";
  EXPECT_FALSE(isWindow(ad)) << "gone with its program";
  EXPECT_EQ(findWindow("QLT:ADCONTROL", ""), nullptr);
  EXPECT_EQ(sendMessage(ad, 4031, 0, 0), 0);
  destroyWindow(mine);
}

TEST_F(RemoteWindows, ProgramsOnSeparateHeadlessScreensDoNotSeeEachOther) {
  OtherProgram other;
  ASSERT_TRUE(other.start("RemoteHidden", "hidden"));
  ASSERT_NE(findWindow("RemoteHidden", ""), nullptr);
  setenv("ZEV_HEADLESS_SCREEN", "a-screen-of-our-own", 1);
  EXPECT_EQ(findWindow("RemoteHidden", ""), nullptr);
  unsetenv("ZEV_HEADLESS_SCREEN");
  EXPECT_EQ(findWindow("RemoteHidden", ""), nullptr) << "a headless screen without a name is its own";
}

}  // namespace
