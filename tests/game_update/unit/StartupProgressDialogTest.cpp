/*
 * Checks the start-up progress dialog through its free Progress calls, with a recording fake in
 * place of the real window and a clock the test steps by hand. The fixture installs the fake's
 * factory, creates the dialog and keeps the fake view; a test then calls a Progress function or
 * lets time pass, and reads back what the view recorded. Notices travel the other way, from the
 * dialog through a callback into a list of codes. The current dialog and the factory are global,
 * so both are cleared again after each fixture test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/GameThreadState.h"
#include "game/StartupProgressDialog.h"
#include "support/FakeProgressView.h"
#include "support/SteppedClock.h"

namespace {

struct Notices {
  std::vector<int32_t> codes;
};

// The context is the Notices pointer handed to Create, so that object has to live until the dialog
// has sent its closing notice.
int32_t record(int32_t code, int32_t, void* context) {
  static_cast<Notices*>(context)->codes.push_back(code);
  return code;
}

class StartupProgress : public ::testing::Test {
 protected:
  void SetUp() override {
    // The factory has to be in place before Create; without one, Create returns null, as the last
    // test shows.
    SetStartupProgressViewFactory(&FakeProgressView::Make);
    window = StartupProgressDialog::Create(nullptr, &record, &notices);
    ASSERT_NE(window, nullptr);
    // Create returns only the window handle, so the fake is picked up from its static pointer.
    view = FakeProgressView::last;
    ASSERT_NE(view, nullptr);
  }
  void TearDown() override {
    // Harmless after a test that has already closed the dialog, since a second close does nothing.
    ProgressClose();
    SetStartupProgressViewFactory(nullptr);
  }
  // Steps the clock and lets the dialog's timers run.
  void pass(uint32_t ms) {
    // The clock moves first because runTimers compares deadlines with the current time. A timer
    // fires at most once per call, so three ticks of a one-second timer need three passes, not one
    // pass of 3000 ms.
    clock.step(ms);
    view->runTimers();
  }

  SteppedClock clock;
  Notices notices;
  plat::HWND window = nullptr;
  // Dangles once ProgressClose has destroyed the view; tests that close early look only at global
  // state and notices afterwards.
  FakeProgressView* view = nullptr;
};

TEST_F(StartupProgress, IsMadeHiddenAndEmpty) {
  EXPECT_FALSE(view->visible);
  EXPECT_EQ(view->texts[PROGRESS_ITEM_STATUS], "");
  EXPECT_EQ(view->texts[PROGRESS_ITEM_DETAIL], "");
  EXPECT_EQ(view->texts[PROGRESS_ITEM_BYTES], "");
  EXPECT_EQ(view->barLow, 0);
  EXPECT_EQ(view->barHigh, 100);
  EXPECT_EQ(view->barPosition, 0);
  EXPECT_EQ(xGameThread().modelessDialog, window) << "the game thread's pump hands it its keys";
}

TEST_F(StartupProgress, AFastStartUpNeverShowsIt) {
  pass(3999);
  EXPECT_FALSE(view->visible);
  ProgressClose();
  EXPECT_EQ(FakeProgressView::last, nullptr);
  EXPECT_EQ(notices.codes, std::vector<int32_t>{PROGRESS_CLOSED});
}

TEST_F(StartupProgress, ShowsAfterFourSecondsAndStopsItsTimer) {
  pass(3999);
  pass(1);
  EXPECT_TRUE(view->visible);
  // runTimers only moves a deadline on, so the entry is gone only if the dialog killed the timer
  // itself.
  EXPECT_EQ(view->timers.count(StartupProgressDialog::kShowTimer), 0u);
}

TEST_F(StartupProgress, EnterCancelsLikeTheCancelButton) {
  view->press(PROGRESS_ITEM_OK);
  view->press(PROGRESS_ITEM_CANCEL);
  // The bar is not a button: it adds no third notice.
  view->press(PROGRESS_ITEM_BAR);
  EXPECT_EQ(notices.codes, (std::vector<int32_t>{PROGRESS_CANCELLED, PROGRESS_CANCELLED}));
}

TEST_F(StartupProgress, ClosingUnregistersAndLaterCallsDoNothing) {
  ProgressClose();
  EXPECT_EQ(xGameThread().modelessDialog, nullptr);
  EXPECT_EQ(StartupProgressDialog::Current(), nullptr);
  ProgressSetStatus("late");
  ProgressStartBytes(10);
  ProgressAddBytes(5);
  ProgressStepsDone();
  ProgressClose();
  // One code only: the second close sends no further notice.
  EXPECT_EQ(notices.codes, std::vector<int32_t>{PROGRESS_CLOSED});
}

TEST_F(StartupProgress, TimedStepsFillTheBarOncePerSecond) {
  ProgressStartSteps(3);
  EXPECT_EQ(view->barHigh, 3);
  pass(1000);
  pass(1000);
  EXPECT_EQ(view->barPosition, 2);
  pass(1000);
  EXPECT_EQ(view->barPosition, 3);
  EXPECT_EQ(view->timers.count(StartupProgressDialog::kStepTimer), 0u) << "the last step ends the timer";
  ProgressStartSteps(120);
  pass(1000);
  // Only one of 120 steps has passed; finishing early jumps the bar to the end and stops the
  // timer.
  ProgressStepsDone();
  EXPECT_EQ(view->barPosition, 120);
  EXPECT_EQ(view->timers.count(StartupProgressDialog::kStepTimer), 0u);
}

TEST_F(StartupProgress, CancelButtonEnableTakesTheFocus) {
  ProgressDisableCancel();
  EXPECT_FALSE(view->enabled[PROGRESS_ITEM_CANCEL]);
  ProgressEnableCancel();
  EXPECT_TRUE(view->enabled[PROGRESS_ITEM_CANCEL]);
  EXPECT_EQ(view->focused, PROGRESS_ITEM_CANCEL);
}

// Reports closer than a second apart: the rate is bytes over milliseconds
// (whole seconds would divide by zero), the bar moves every time, the texts
// once a second.
TEST_F(StartupProgress, ByteReportsMoveTheBarEachTimeAndTheTextsOnceASecond) {
  ProgressStartBytes(1000000);
  EXPECT_EQ(view->texts[PROGRESS_ITEM_BYTES], "0 of 1.00M bytes received");
  // Starting has already written this line, so the count is saved to measure only the writes that
  // follow.
  const int bytesSets = view->textSets[PROGRESS_ITEM_BYTES];

  clock.step(500);
  // 990000 / 20000 is 49.5, shown as 49 because the fraction is dropped; the bar goes to 1
  // percent.
  ProgressAddBytes(10000);  // 10000 bytes in 500 ms: 20000 a second, 990000 left
  EXPECT_EQ(view->texts[PROGRESS_ITEM_BYTES], "10.0K of 1.00M bytes received");
  EXPECT_EQ(view->texts[PROGRESS_ITEM_RATE], "20.0K bytes/sec.");
  EXPECT_EQ(view->texts[PROGRESS_ITEM_REMAINING], "49 seconds remaining");

  clock.step(200);
  // 50000 of 1000000 received puts the bar at 5, while the texts keep their earlier values.
  ProgressAddBytes(40000);  // 200000 a second, but within the second
  EXPECT_EQ(view->texts[PROGRESS_ITEM_BYTES], "10.0K of 1.00M bytes received");
  EXPECT_EQ(view->textSets[PROGRESS_ITEM_BYTES], bytesSets + 1);
  EXPECT_EQ(view->positions.back(), 5);

  clock.step(900);
  // The rate covers the 900 ms since the previous report, but the texts are due because 1100 ms
  // have passed since they were last written. 900000 / 55555 gives 16 whole seconds.
  ProgressAddBytes(50000);  // 50000 in 900 ms: 55555 a second, 900000 left
  EXPECT_EQ(view->texts[PROGRESS_ITEM_BYTES], "100K of 1.00M bytes received");
  EXPECT_EQ(view->texts[PROGRESS_ITEM_RATE], "55.6K bytes/sec.");
  EXPECT_EQ(view->texts[PROGRESS_ITEM_REMAINING], "16 seconds remaining");
  EXPECT_EQ(view->positions, (std::vector<int32_t>{0, 0, 1, 5, 10}));

  // Only 100000 bytes arrived, yet finishing fills the bar regardless.
  ProgressBytesDone();
  EXPECT_EQ(view->barPosition, 100);
  EXPECT_EQ(view->texts[PROGRESS_ITEM_REMAINING], "Done");
}

// A piece in the same millisecond as the start has no rate yet: no
// division, no rate and no remaining time, but the bar and bytes move.
TEST_F(StartupProgress, AReportWithoutElapsedTimeHasNoRate) {
  ProgressStartBytes(100000);
  ProgressAddBytes(50000);
  EXPECT_EQ(view->barPosition, 50);
  EXPECT_EQ(view->texts[PROGRESS_ITEM_BYTES], "50.0K of 100K bytes received");
  EXPECT_EQ(view->texts[PROGRESS_ITEM_RATE], "");
  EXPECT_EQ(view->texts[PROGRESS_ITEM_REMAINING], "");
}

// received x 100 no longer fits 32 bits past 21 MB.
TEST_F(StartupProgress, LargeDownloadsKeepTheBarRight) {
  ProgressStartBytes(60000000);
  clock.step(1000);
  // 50000000 x 100 is 5000000000; wrapped to 32 bits it would be 705032704 and give 11 percent
  // instead of 83.
  ProgressAddBytes(50000000);
  EXPECT_EQ(view->barPosition, 83);
}

TEST_F(StartupProgress, AnEmptyTotalIsFullAtOnce) {
  // A zero total cannot be divided by, so the bar counts as full.
  ProgressStartBytes(0);
  clock.step(10);
  ProgressAddBytes(100);
  EXPECT_EQ(view->barPosition, 100);
  EXPECT_EQ(view->texts[PROGRESS_ITEM_REMAINING], "");
}

TEST_F(StartupProgress, ResetClearsTheLowerLines) {
  ProgressSetStatus("Updating Required Files");
  ProgressStartBytes(1000);
  clock.step(1000);
  // This report fills the three lower lines, so the empty texts below come from the reset.
  ProgressAddBytes(10);
  ProgressReset();
  EXPECT_EQ(view->texts[PROGRESS_ITEM_STATUS], "Updating Required Files");
  EXPECT_EQ(view->texts[PROGRESS_ITEM_BYTES], "");
  EXPECT_EQ(view->texts[PROGRESS_ITEM_RATE], "");
  EXPECT_EQ(view->texts[PROGRESS_ITEM_REMAINING], "");
  EXPECT_EQ(view->barPosition, 0);
  EXPECT_EQ(view->barHigh, 100);
}

// Stands outside the fixture because it needs no factory and no current dialog.
TEST(StartupProgressWithoutDialogs, CreationFailsAndEveryCallIsHarmless) {
  SetStartupProgressViewFactory(nullptr);
  Notices notices;
  EXPECT_EQ(StartupProgressDialog::Create(nullptr, &record, &notices), nullptr);
  ProgressSetStatus("x");
  ProgressStartSteps(5);
  ProgressAddBytes(5);
  ProgressClose();
  EXPECT_TRUE(notices.codes.empty());
}

}  // namespace
