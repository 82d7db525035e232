#include <gtest/gtest.h>

#include <vector>

#include "FakeClock.h"
#include "RecordingHandler.h"
#include "duvo/core/EventArgs.h"
#include "duvo/core/EventCodes.h"
#include "duvo/core/xTimerService.h"

namespace {

class Timers : public ::testing::Test {
 protected:
  FakeClock clock{5000};
  RecordingHandler owner{nullptr};
  xTimerService timer{&owner};
  std::vector<uint32_t> intervals;

  void SetUp() override {
    owner.onEvent = [this](Msg& m) {
      ASSERT_EQ(m.GetCode(), ET_TimerExpired);
      EXPECT_EQ(EventArgs::TimerId(m), 0);
      EXPECT_EQ(m.GetSender(), &timer);
      intervals.push_back(EventArgs::TimerInterval(m));
    };
  }
  // One step of the timer after `ms` milliseconds.
  void Step(uint32_t ms) {
    FakeClock::Advance(ms);
    timer.execute();
  }
  // Hands the expiries posted so far to the owner; returns how many came in all.
  size_t Fired() {
    Msg m;
    while (owner.RemoveHeadEventQueue(&m)) owner.HandleEvent(m);
    return intervals.size();
  }
};

TEST_F(Timers, OneShotFiresOnceStrictlyAfterItsDeadline) {
  ASSERT_EQ(timer.Set(0, 1000, 0), 0);
  EXPECT_EQ(timer.GetElapsedMsec(0), 0u);
  Step(1000);
  EXPECT_EQ(Fired(), 0u);  // at the deadline itself: not yet
  EXPECT_EQ(timer.GetElapsedMsec(0), 1000u);
  Step(1);
  EXPECT_EQ(Fired(), 1u);
  EXPECT_EQ(intervals[0], 1000u);
  EXPECT_FALSE(timer.IsSet());
  Step(5000);
  EXPECT_EQ(Fired(), 1u);
}

TEST_F(Timers, SetOnASetTimerOrAnotherNumberIsRefused) {
  EXPECT_EQ(timer.Set(1, 100, 0), -1);
  EXPECT_EQ(timer.Set(0, 100, 0), 0);
  EXPECT_EQ(timer.Set(0, 500, 3), -1);
  EXPECT_EQ(timer.Clear(2), -1);
  EXPECT_EQ(timer.GetElapsedMsec(1), static_cast<uint32_t>(-1));
  Step(150);
  EXPECT_EQ(Fired(), 1u);
  EXPECT_EQ(intervals[0], 100u);  // the first arming stands
  EXPECT_EQ(timer.Clear(0), 0);
  EXPECT_EQ(timer.GetElapsedMsec(0), 0u);
}

TEST_F(Timers, RepeatNGivesNPlusOneFires) {
  ASSERT_EQ(timer.Set(0, 100, 2), 0);
  for (int i = 0; i < 10; ++i) Step(101);
  EXPECT_EQ(Fired(), 3u);
  EXPECT_FALSE(timer.IsSet());
}

TEST_F(Timers, ABehindTimerCatchesUpOneFirePerStep) {
  ASSERT_EQ(timer.Set(0, 100, -1), 0);
  // Steps every 250 ms: deadlines 100, 200, 300... fall behind the clock.
  std::vector<size_t> perStep;
  size_t before = 0;
  for (int i = 0; i < 8; ++i) {
    Step(250);
    size_t now = Fired();
    perStep.push_back(now - before);
    before = now;
  }
  for (size_t fires : perStep) EXPECT_EQ(fires, 1u);
  // Stop the steps' lag: with 30 ms steps it catches up, then fires every 100 ms.
  size_t caughtUpAt = 0;
  for (int i = 0; i < 200 && !caughtUpAt; ++i) {
    Step(30);
    if (timer.GetElapsedMsec(0) < 100) caughtUpAt = Fired();
  }
  EXPECT_GT(caughtUpAt, 8u);
  EXPECT_LT(timer.GetElapsedMsec(0), 100u);  // deadline back ahead of the clock
}

TEST_F(Timers, DeadlineAcrossTheClockWrap) {
  FakeClock::SetTicks(5000u + 0xFFFFFFF0u);  // the library clock reads 2^32 - 16
  ASSERT_EQ(timer.Set(0, 100, 0), 0);
  Step(60);
  EXPECT_EQ(Fired(), 0u);
  Step(40);
  EXPECT_EQ(Fired(), 0u);
  Step(1);
  EXPECT_EQ(Fired(), 1u);
}

}  // namespace
