// A second start of the shell while a copy runs in another program of the
// user: the copy's window is found across processes, the start is refused
// with its message and the copy is brought to the front. And the hidden
// window's size from the dialog base units.
#include <gtest/gtest.h>

#include "ChildProgram.h"
#include "ShellTestHome.h"
#include "core/ShellCore.h"
#include "plat/metrics.h"
#include "plat/msgbox.h"
#include "plat/window.h"

namespace {

class RunningCopy : public shell_test::ShellTestHome {
 protected:
  // Both programs share one headless screen, whose windows they can find.
  shell_test::EnvironmentOverride screen_{"ZEV_HEADLESS_SCREEN", "shell-copy-" + std::to_string(getpid())};
  // Instance locks below ZEV_HOME: the test's own, not the other program's.
  shell_test::EnvironmentOverride runtime_{"XDG_RUNTIME_DIR", std::nullopt};
};

TEST_F(RunningCopy, ACopyInAnotherProgramIsRaisedAndTheSecondStartRefused) {
  // The other program's window has the shell's class and title; it holds no
  // instance lock, so only its window can tell this start about it.
  zevtest::ChildProgram other;
  ASSERT_TRUE(other.start({ZEV_TEST_REMOTE_WINDOW_APP, shell::ShellCore::WindowClassName(), shell::ShellCore::WindowTitle()},
                          "ready"));
  plat::resetMessageBoxAutomation();
  plat::queueMessageBoxAnswer(plat::IDOK);
  {
    shell::ShellCore core;
    EXPECT_FALSE(core.Init(nullptr, "http://127.0.0.1:1/cfg"));
  }
  const auto boxes = plat::recordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find("only have one copy"), std::string::npos) << boxes[0].text;
  EXPECT_EQ(other.line(5000), "activated") << "the running copy is brought to the front";
}

TEST_F(RunningCopy, TheHiddenWindowsClientIs43By76Over16DialogBaseUnits) {
  plat::resetMessageBoxAutomation();
  shell::ShellCore core;
  ASSERT_TRUE(core.Init(nullptr, "http://127.0.0.1:1/cfg"));
  const plat::LONG units = plat::getDialogBaseUnits();
  plat::RECT client;
  ASSERT_TRUE(plat::getClientRect(core.Window(), &client));
  EXPECT_EQ(client.right, 43 * (units & 0xFFFF));
  EXPECT_EQ(client.bottom, 76 * ((units >> 16) & 0xFFFF) / 16);
  core.RequestQuit();
}

}  // namespace
