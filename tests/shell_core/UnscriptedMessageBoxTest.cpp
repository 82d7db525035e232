// A shell test that meets a message box it queued no answer for fails at
// once, instead of waiting on the box until ctest's time-out.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "ShellTestHome.h"
#include "plat/msgbox.h"

namespace {

class UnscriptedMessageBox : public shell_test::ShellTestHome {};

TEST_F(UnscriptedMessageBox, FailsTheTestAndClosesAtOnce) {
  plat::resetMessageBoxAutomation();
  EXPECT_NONFATAL_FAILURE(
      EXPECT_EQ(plat::messageBox(nullptr, "Cannot reach the server.", "ZEV", plat::MB_OK), plat::IDCANCEL),
      "Cannot reach the server.");
  // A box the test answered is no failure.
  plat::queueMessageBoxAnswer(plat::IDOK);
  EXPECT_EQ(plat::messageBox(nullptr, "Expected.", "ZEV", plat::MB_OK), plat::IDOK);
}

}  // namespace
