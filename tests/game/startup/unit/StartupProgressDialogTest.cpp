// The start-up progress dialog made from the game's template on the headless
// display, read and operated through plat's dialog automation, its keys
// coming through the game thread's dispatcher, its window timers brought due
// by moving plat's tick, the byte texts on a stepped library clock.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/core/GameThreadState.h"
#include "game/startup/StartupProgressDialog.h"
#include "plat/display.h"
#include "plat/input.h"
#include "plat/window.h"
#include "support/ProgressDialogProbe.h"
#include "support/SteppedClock.h"

namespace {

using namespace progress_probe;

struct Notices {
  std::vector<int32_t> codes;
  bool closeOnCancel = false;
};

int32_t record(int32_t code, int32_t, void* context) {
  auto* notices = static_cast<Notices*>(context);
  notices->codes.push_back(code);
  // As the game client would end the start-up, but at once, from inside
  // the button's own notification.
  if (code == PROGRESS_CANCELLED && notices->closeOnCancel) ProgressClose();
  return code;
}

class StartupProgress : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ensureMessageQueue();
    xGameThread() = GameThreadState{};
    madeAt = plat::tickCount();
    window = StartupProgressDialog::Create(nullptr, &record, &notices);
    ASSERT_NE(window, nullptr);
    pumpGame();
    madeBy = plat::tickCount();
  }
  void TearDown() override {
    ProgressClose();
    pumpGame();
    xGameThread() = GameThreadState{};
  }
  // Both clocks move on, and the dialog's timers that came due run.
  void pass(uint32_t ms) {
    clock.step(ms);
    ticks.by(ms);
    pumpGame();
  }
  // The dialog shows once the start-up has taken four seconds.
  static constexpr uint32_t kShowAfterMs = 4000;
  void showIt() { pass(kShowAfterMs); }
  // The show timer was set between madeAt and madeBy, real time. Brings
  // plat's tick to just before the earliest moment it can be due, counting
  // the real time that passed. Returns whether the pump ran before real time
  // reached that moment as well: only then does "not shown yet" prove
  // anything (a loaded machine may take that long).
  bool passAlmostTheShowDelay() {
    const plat::DWORD target = madeAt + kShowAfterMs - 1;
    const plat::DWORD step = target - plat::tickCount();
    clock.step(step);
    ticks.by(step);
    pumpGame();
    return plat::tickCount() - madeAt < kShowAfterMs;
  }

  AutomationReset automation;
  SteppedClock clock;
  TickShift ticks;
  Notices notices;
  plat::HWND window = nullptr;
  plat::DWORD madeAt = 0, madeBy = 0;
};

TEST_F(StartupProgress, IsMadeHiddenAndEmptyFromTheGamesTemplate) {
  auto info = openDialog();
  ASSERT_TRUE(info);
  EXPECT_EQ(info->hwnd, window);
  EXPECT_EQ(info->caption, "Startup Progress");
  EXPECT_FALSE(info->modal);
  EXPECT_FALSE(info->visible);
  std::vector<plat::DialogControlState> controls;
  ASSERT_TRUE(plat::readDialogControls(window, &controls));
  std::vector<int> ids;
  for (const auto& c : controls) ids.push_back(c.id);
  EXPECT_EQ(ids, (std::vector<int>{1001, 1002, 1000, 1005, 1004, 1003, 2}));
  for (int item : {PROGRESS_ITEM_STATUS, PROGRESS_ITEM_DETAIL, PROGRESS_ITEM_BYTES, PROGRESS_ITEM_RATE,
                   PROGRESS_ITEM_REMAINING})
    EXPECT_EQ(text(item), "") << item;
  EXPECT_EQ(text(PROGRESS_ITEM_CANCEL), "Cancel");
  auto bar = control(PROGRESS_ITEM_BAR);
  EXPECT_EQ(bar->className, "msctls_progress32");
  EXPECT_EQ(bar->rangeLow, 0);
  EXPECT_EQ(bar->rangeHigh, 100);
  EXPECT_EQ(bar->position, 0);
  EXPECT_EQ(xGameThread().modelessDialog, window) << "the game thread's pump hands it its keys";
  // 188 x 90 dialog units of its 8 point font.
  plat::RECT client{};
  ASSERT_TRUE(plat::getClientRect(window, &client));
  EXPECT_EQ(client.right - client.left, 282);
  EXPECT_EQ(client.bottom - client.top, 135);
}

TEST_F(StartupProgress, AFastStartUpNeverShowsIt) {
  if (passAlmostTheShowDelay()) {
    EXPECT_FALSE(shown());
  }
  ProgressClose();
  EXPECT_FALSE(openDialog());
  EXPECT_TRUE(timesShown().empty()) << "the player never saw it";
  EXPECT_EQ(notices.codes, std::vector<int32_t>{PROGRESS_CLOSED});
}

TEST_F(StartupProgress, ShowsAfterFourSecondsOnce) {
  if (passAlmostTheShowDelay()) {
    EXPECT_FALSE(shown());
  }
  // Past the latest moment it can be due.
  pass(madeBy - madeAt + 1);
  EXPECT_TRUE(shown());
  ASSERT_EQ(timesShown().size(), 1u);
  EXPECT_EQ(timesShown()[0].caption, "Startup Progress");
  plat::showWindow(window, plat::SW_HIDE);
  pass(kShowAfterMs);
  EXPECT_FALSE(shown()) << "the show timer ran once";
}

// Enter and Esc reach the dialog through the game thread's dispatcher; a
// click on Cancel through the button. Each cancels the start-up.
TEST_F(StartupProgress, EnterEscAndCancelEachCancel) {
  showIt();
  ProgressEnableCancel();
  ASSERT_TRUE(plat::injectKeyPress(plat::VK_RETURN));
  pumpGame();
  EXPECT_EQ(notices.codes, std::vector<int32_t>{PROGRESS_CANCELLED});
  ASSERT_TRUE(plat::injectKeyPress(plat::VK_ESCAPE));
  pumpGame();
  ASSERT_TRUE(plat::pressDialogButton(window, PROGRESS_ITEM_CANCEL));
  pumpGame();
  EXPECT_EQ(notices.codes, (std::vector<int32_t>{PROGRESS_CANCELLED, PROGRESS_CANCELLED, PROGRESS_CANCELLED}));
}

TEST_F(StartupProgress, ADisabledCancelCannotBePressed) {
  showIt();
  ProgressDisableCancel();
  EXPECT_FALSE(control(PROGRESS_ITEM_CANCEL)->enabled);
  EXPECT_FALSE(plat::pressDialogButton(window, PROGRESS_ITEM_CANCEL));
  EXPECT_TRUE(notices.codes.empty());
}

TEST_F(StartupProgress, ACallbackMayCloseTheDialogFromItsCancel) {
  showIt();
  notices.closeOnCancel = true;
  ASSERT_TRUE(plat::pressDialogButton(window, PROGRESS_ITEM_CANCEL));
  pumpGame();
  EXPECT_EQ(notices.codes, (std::vector<int32_t>{PROGRESS_CANCELLED, PROGRESS_CLOSED}));
  EXPECT_FALSE(openDialog());
  EXPECT_EQ(xGameThread().modelessDialog, nullptr);
}

// The focus goes to Cancel when it is enabled, but a hidden dialog takes the
// keyboard only once it shows.
TEST_F(StartupProgress, EnabledCancelTakesTheFocusWhenTheDialogShows) {
  ProgressDisableCancel();
  ProgressEnableCancel();
  EXPECT_TRUE(control(PROGRESS_ITEM_CANCEL)->enabled);
  EXPECT_FALSE(control(PROGRESS_ITEM_CANCEL)->focused);
  showIt();
  EXPECT_TRUE(control(PROGRESS_ITEM_CANCEL)->focused);
  ProgressDisableCancel();
  ProgressEnableCancel();
  EXPECT_TRUE(control(PROGRESS_ITEM_CANCEL)->focused);
}

TEST_F(StartupProgress, ClosingUnregistersAndLaterCallsDoNothing) {
  ProgressClose();
  EXPECT_FALSE(openDialog());
  EXPECT_EQ(xGameThread().modelessDialog, nullptr);
  EXPECT_EQ(StartupProgressDialog::Current(), nullptr);
  ProgressSetStatus("late");
  ProgressStartBytes(10);
  ProgressAddBytes(5);
  ProgressStepsDone();
  ProgressClose();
  EXPECT_EQ(notices.codes, std::vector<int32_t>{PROGRESS_CLOSED});
}

// Its window destroyed from outside (as with its owner), the dialog still
// exists for its callers: every function does nothing until it is closed.
TEST_F(StartupProgress, AWindowDestroyedFromOutsideLeavesTheFunctionsHarmless) {
  ASSERT_TRUE(plat::destroyWindow(window));
  EXPECT_EQ(xGameThread().modelessDialog, nullptr);
  ProgressSetStatus("late");
  ProgressStartSteps(3);
  ProgressStartBytes(100);
  ProgressAddBytes(50);
  ProgressEnableCancel();
  pass(5000);
  ProgressClose();
  EXPECT_EQ(notices.codes, std::vector<int32_t>{PROGRESS_CLOSED});
}

TEST_F(StartupProgress, CreatingAgainClosesTheFirst) {
  Notices second;
  plat::HWND again = StartupProgressDialog::Create(nullptr, &record, &second);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(notices.codes, std::vector<int32_t>{PROGRESS_CLOSED});
  ASSERT_EQ(plat::listOpenDialogs().size(), 1u);
  EXPECT_EQ(xGameThread().modelessDialog, again);
  ProgressClose();
  EXPECT_EQ(second.codes, std::vector<int32_t>{PROGRESS_CLOSED});
}

TEST_F(StartupProgress, TimedStepsFillTheBarOncePerSecond) {
  ProgressStartSteps(3);
  EXPECT_EQ(control(PROGRESS_ITEM_BAR)->rangeHigh, 3);
  pass(1000);
  pass(1000);
  EXPECT_EQ(barPosition(), 2);
  pass(1000);
  EXPECT_EQ(barPosition(), 3);
  ProgressStartSteps(120);
  pass(1000);
  EXPECT_EQ(barPosition(), 1);
  ProgressStepsDone();
  EXPECT_EQ(barPosition(), 120);
  ProgressReset();
  pass(1000);
  EXPECT_EQ(barPosition(), 0) << "the step timer stopped";
}

// Reports closer than a second apart: the rate is bytes over milliseconds
// (whole seconds would divide by zero), the bar moves every time, the texts
// once a second.
TEST_F(StartupProgress, ByteReportsMoveTheBarEachTimeAndTheTextsOnceASecond) {
  ProgressStartBytes(1000000);
  EXPECT_EQ(text(PROGRESS_ITEM_BYTES), "0 of 1.00M bytes received");

  clock.step(500);
  ProgressAddBytes(10000);  // 10000 bytes in 500 ms: 20000 a second, 990000 left
  EXPECT_EQ(barPosition(), 1);
  EXPECT_EQ(text(PROGRESS_ITEM_BYTES), "10.0K of 1.00M bytes received");
  EXPECT_EQ(text(PROGRESS_ITEM_RATE), "20.0K bytes/sec.");
  EXPECT_EQ(text(PROGRESS_ITEM_REMAINING), "49 seconds remaining");

  clock.step(200);
  ProgressAddBytes(40000);  // 200000 a second, but within the second
  EXPECT_EQ(barPosition(), 5);
  EXPECT_EQ(text(PROGRESS_ITEM_BYTES), "10.0K of 1.00M bytes received");
  EXPECT_EQ(text(PROGRESS_ITEM_RATE), "20.0K bytes/sec.");

  clock.step(900);
  ProgressAddBytes(50000);  // 50000 in 900 ms: 55555 a second, 900000 left
  EXPECT_EQ(barPosition(), 10);
  EXPECT_EQ(text(PROGRESS_ITEM_BYTES), "100K of 1.00M bytes received");
  EXPECT_EQ(text(PROGRESS_ITEM_RATE), "55.6K bytes/sec.");
  EXPECT_EQ(text(PROGRESS_ITEM_REMAINING), "16 seconds remaining");

  ProgressBytesDone();
  EXPECT_EQ(barPosition(), 100);
  EXPECT_EQ(text(PROGRESS_ITEM_BYTES), "100K of 1.00M bytes received");
  EXPECT_EQ(text(PROGRESS_ITEM_REMAINING), "Done");
}

// A piece in the same millisecond as the start has no rate yet: no
// division, no rate and no remaining time, but the bar and bytes move.
TEST_F(StartupProgress, AReportWithoutElapsedTimeHasNoRate) {
  ProgressStartBytes(100000);
  ProgressAddBytes(50000);
  EXPECT_EQ(barPosition(), 50);
  EXPECT_EQ(text(PROGRESS_ITEM_BYTES), "50.0K of 100K bytes received");
  EXPECT_EQ(text(PROGRESS_ITEM_RATE), "");
  EXPECT_EQ(text(PROGRESS_ITEM_REMAINING), "");
}

TEST_F(StartupProgress, BarPositionsOfLargeAndEmptyTotals) {
  struct Case {
    uint64_t total, received;
    int position;
  };
  // received x 100 no longer fits 32 bits past 21 MB; an empty total is full at once.
  for (const Case& c : {Case{60000000, 50000000, 83}, Case{5000000000ull, 4999999999ull, 99}, Case{0, 100, 100}}) {
    ProgressStartBytes(c.total);
    clock.step(10);
    ProgressAddBytes(c.received);
    EXPECT_EQ(barPosition(), c.position) << c.total;
  }
  EXPECT_EQ(text(PROGRESS_ITEM_REMAINING), "");
}

TEST_F(StartupProgress, ResetClearsTheLowerLines) {
  ProgressSetStatus("Updating Required Files");
  ProgressStartBytes(1000);
  clock.step(1000);
  ProgressAddBytes(10);
  ProgressReset();
  EXPECT_EQ(text(PROGRESS_ITEM_STATUS), "Updating Required Files");
  for (int item : {PROGRESS_ITEM_BYTES, PROGRESS_ITEM_RATE, PROGRESS_ITEM_REMAINING}) EXPECT_EQ(text(item), "") << item;
  EXPECT_EQ(barPosition(), 0);
  EXPECT_EQ(control(PROGRESS_ITEM_BAR)->rangeHigh, 100);
}

// The dialog as the player sees it in the middle of the mandatory downloads,
// drawn on the headless display (golden image in tests/game/startup/golden,
// written only with ZEV_UPDATE_GOLDEN=1).
TEST_F(StartupProgress, IsDrawnAsItsGoldenImage) {
  ProgressSetStatus("Updating Required Files");
  ProgressSetDetail("Downloading file updates...");
  ProgressStartBytes(2500000);
  clock.step(1000);
  ProgressAddBytes(1000000);
  ProgressEnableCancel();
  showIt();
  const std::string golden =
      (std::filesystem::path(ZEV_TEST_SOURCE_DIR) / "tests/game/startup/golden/startup-progress.png").string();
  const plat::GoldenComparison result = plat::compareWindowWithGolden(window, golden);
  EXPECT_TRUE(result.matches) << result.detail;
}

}  // namespace
