// Windows of another program on the same screen: found by class and title,
// brought to the front, sent and posted messages of plain numbers.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "ChildProgram.h"
#include "plat/queue.h"
#include "plat/window.h"

namespace {

using namespace plat;
using zevtest::ChildProgram;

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
  // The other program, on a headless screen this test shares with it.
  ChildProgram other;
  ASSERT_TRUE(other.start({ZEV_REMOTE_WINDOW_APP, "QLT:ADCONTROL", "ad control"}, "ready"));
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
  EXPECT_EQ(other.exitStatus(10000), 0) << "closed by the posted WM_CLOSE";
  EXPECT_FALSE(isWindow(ad)) << "gone with its program";
  EXPECT_EQ(findWindow("QLT:ADCONTROL", ""), nullptr);
  EXPECT_EQ(sendMessage(ad, 4031, 0, 0), 0);
  destroyWindow(mine);
}

TEST_F(RemoteWindows, ProgramsOnSeparateHeadlessScreensDoNotSeeEachOther) {
  ChildProgram other;
  ASSERT_TRUE(other.start({ZEV_REMOTE_WINDOW_APP, "RemoteHidden", "hidden"}, "ready"));
  ASSERT_NE(findWindow("RemoteHidden", ""), nullptr);
  setenv("ZEV_HEADLESS_SCREEN", "a-screen-of-our-own", 1);
  EXPECT_EQ(findWindow("RemoteHidden", ""), nullptr);
  unsetenv("ZEV_HEADLESS_SCREEN");
  EXPECT_EQ(findWindow("RemoteHidden", ""), nullptr) << "a headless screen without a name is its own";
}

}  // namespace
