/*
 * Checks the message box helpers without a user: a test queues the button to be pressed, calls the
 * helper, then inspects the text, caption and style the platform layer recorded. The answer has to
 * be queued before the call, since the box returns its result from that same call.
 */
#include <gtest/gtest.h>

#include <string>

#include "duvo/core/xMessageBox.h"
#include "plat/messages.h"
#include "plat/msgbox.h"

namespace {

class MessageBoxes : public ::testing::Test {
 protected:
  // Answers and records outlive a test, so they are reset on both sides of it.
  void SetUp() override { plat::resetMessageBoxAutomation(); }
  void TearDown() override {
    plat::resetMessageBoxAutomation();
    xSetMessageBoxOwner(nullptr);
  }
  plat::MessageBoxRecord Last() {
    auto boxes = plat::recordedMessageBoxes();
    // Calling back() on an empty list is undefined, so a blank record stands in when no box was
    // shown.
    return boxes.empty() ? plat::MessageBoxRecord{} : boxes.back();
  }
};

TEST_F(MessageBoxes, AlertAndQueryFormatTheirTextWithTheirStyles) {
  plat::queueMessageBoxAnswer(plat::IDOK);
  xAlertBox("Zantor - Error 4", "Cannot read %s (%d)", "Zant.ini", 4);
  EXPECT_EQ(Last().text, "Cannot read Zant.ini (4)");
  EXPECT_EQ(Last().caption, "Zantor - Error 4");
  EXPECT_EQ(Last().style, plat::MB_OK | plat::MB_ICONERROR | plat::MB_TASKMODAL | plat::MB_TOPMOST);

  plat::queueMessageBoxAnswer(plat::IDNO);
  EXPECT_EQ(xQueryBox("Question", "%s", "Go on?"), plat::IDNO);
  // The mask keeps just the button set, leaving icon and modality bits out of the comparison.
  EXPECT_EQ(Last().style & plat::MB_TYPEMASK, plat::MB_YESNOCANCEL);
}

TEST_F(MessageBoxes, OutsideTextTravelsAsAnArgumentAndLongTextsAreCut) {
  plat::queueMessageBoxAnswer(plat::IDOK);
  // Percent signs inside an argument are copied literally; just the format string is interpreted.
  xAlertBox("c", "%s", "100% %s %n sure");
  EXPECT_EQ(Last().text, "100% %s %n sure");
  std::string huge(5000, 'x');
  plat::queueMessageBoxAnswer(plat::IDOK);
  xAlertBox("c", "%s", huge.c_str());
  EXPECT_EQ(Last().text, std::string(1023, 'x'));
}

TEST_F(MessageBoxes, TimedBoxReturnsMinusOneWhenNobodyAnswers) {
  // No answer is queued here, so the limit of 30 runs out and -1, no button's value, comes back.
  EXPECT_EQ(xTimedInfoBox(30, "Info", "Back in %d seconds", 5), -1);
  EXPECT_EQ(Last().text, "Back in 5 seconds");
  EXPECT_EQ(Last().style, plat::MB_OK | plat::MB_ICONINFORMATION | plat::MB_TASKMODAL);
  EXPECT_FALSE(Last().open);
}

TEST_F(MessageBoxes, TimedBoxAnsweredInTimeReturnsTheButton) {
  plat::queueMessageBoxAnswer(plat::IDCANCEL);
  EXPECT_EQ(xTimedQueryBox(60000, "Disconnected", "%s", "Try again?"), plat::IDCANCEL);
  EXPECT_EQ(Last().style & plat::MB_TYPEMASK, plat::MB_OKCANCEL);
  plat::queueMessageBoxAnswer(plat::IDOK);
  EXPECT_EQ(xTimedMessageBox(nullptr, "plain %s text", "c", plat::MB_OK, 60000), plat::IDOK);
  EXPECT_EQ(Last().text, "plain %s text");  // shown as it is
}

}  // namespace
