// The countdown over the game's timer art (picture 24200) on the test's
// clock: the lead-in counting up, the seconds left (with the extra second on
// exact multiples), alarms, the ticking sound, a timer without animation,
// countdowns shorter than a second, dragging it by its handle, and its look.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "WidgetFixture.h"
#include "duvo/core/EventArgs.h"
#include "duvo/gfx/StyledTextFields.h"
#include "game/screens/presentation/PictureLayer.h"
#include "game/screens/sound/SoundPlayer.h"
#include "game/screens/widgets/CountdownTimer.h"

namespace {

using widgettest::StepClock;

// The clock is set by hand, so each check knows the exact time gone. Times are given from the
// start of the lead-in or from the countdown proper, which begins 1001 ms later.
class Countdown : public widgettest::WidgetTest {
 protected:
  void TearDown() override {
    timer.reset();
    WidgetTest::TearDown();
  }
  // Returns once the timer is up but not yet counting. The events are cleared, so its own start is
  // not in a test's counts.
  void Make(int16_t animated = 1) {
    timer = std::make_unique<CountdownTimer>(parent.get());
    timer->Create(400, animated, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    parent->SendEventCode(timer.get(), ET_Start);
    ASSERT_TRUE(UntilEvent(ET_Started));
    parent->Clear();
  }
  std::string Digits() { return GetStyledTextFields()->GetText(1, nullptr, 0); }
  // Moves the clock to `ms` after `from` and runs one pass.
  std::string At(uint32_t from, uint32_t ms) {
    // Sets the clock outright instead of adding to it, so a test can jump over many seconds in one
    // pass.
    StepClock::now = from + ms;
    Step(1, 0);
    return Digits();
  }
  std::unique_ptr<CountdownTimer> timer;
};

TEST_F(Countdown, TheLeadInCountsUpThenTheSecondsRunDown) {
  Make();
  const uint32_t start = StepClock::now;
  timer->Start(60000);
  // Lead-in: the whole seconds times the part of the second gone, rounded.
  for (uint32_t e : {0u, 16u, 250u, 500u, 991u, 1000u}) {
    char want[8];
    // For 60 seconds, 16 ms gives 0.96 + 0.5, cut to 01, and 250 ms gives 15.5, cut to 15. At 1000
    // ms it reaches 60.
    std::snprintf(want, sizeof want, "%02d", static_cast<int>(std::trunc(e / 1000.0 * 60.0 + 0.5)));
    EXPECT_EQ(At(start, e), want) << e;
  }
  EXPECT_EQ(parent->Count(ET_CountdownStarted), 0);
  // The lead-in still runs at exactly 1000 ms, so the countdown proper begins one millisecond
  // later.
  const uint32_t proper = start + 1001;
  // The shown value is the whole seconds left plus one: 60000 ms left gives 60 + 1.
  EXPECT_EQ(At(proper, 0), "61") << "the pass that ends the lead-in, before the clock moves";
  Step(1, 0);
  EXPECT_EQ(parent->Count(ET_CountdownStarted), 1);
  struct Case {
    uint32_t elapsed;
    const char* shown;
  };
  // At 1000 ms gone, 59000 are left, shown as 59 + 1 = 60. At 1001 ms, 58999 are left, which gives
  // 58 + 1 = 59. The end is the exception: with nothing left it shows 00, not 01.
  for (const Case& c : {Case{1, "60"}, Case{999, "60"}, Case{1000, "60"}, Case{1001, "59"}, Case{30500, "30"},
                        Case{59000, "02"}, Case{59001, "01"}, Case{59999, "01"}})
    EXPECT_EQ(At(proper, c.elapsed), c.shown) << c.elapsed;
  EXPECT_EQ(parent->Count(ET_TimerExpired), 0);
  EXPECT_EQ(At(proper, 60000), "00");
  // The digits reach 00 first, and the passes after that bring the parent its event.
  Step(2, 0);
  const Msg* expired = parent->Last(ET_TimerExpired);
  ASSERT_NE(expired, nullptr);
  EXPECT_EQ(expired->GetParamULong(1), 60000u);
  EXPECT_EQ(timer->IsRunning(), 0);
  EXPECT_EQ(At(proper, 70000), "00") << "it stays at 00";
}

TEST_F(Countdown, AlarmsComeInOrderOnceTheCountdownProperRuns) {
  Make();
  const uint32_t start = StepClock::now;
  timer->Start(60000);
  // The repeat adds 20000, 40000 and 60000, and the next call adds a single alarm at 0. That makes
  // four, kept in the order they were added, so index 2 is 60000.
  timer->AddAlarms(20000, 1);
  timer->AddAlarms(0, 0);
  ASSERT_EQ(timer->GetAlarmCount(), 4u);
  EXPECT_EQ(timer->GetAlarm(2), 60000u);
  At(start, 500);
  EXPECT_EQ(parent->Count(ET_CountdownAlarm), 0) << "none during the lead-in";
  const uint32_t proper = start + 1001;
  At(proper, 0);
  At(proper, 1);
  Step(1, 0);
  ASSERT_EQ(parent->Count(ET_CountdownAlarm), 1);
  EXPECT_EQ(EventArgs::AlarmTime(*parent->Last(ET_CountdownAlarm)), 0u) << "the alarm at 0 in the first pass";
  // One jump passes the alarms at 20000 and 40000 together. Both must still be reported, the
  // earlier one first.
  At(proper, 40000);
  Step(1, 0);
  std::vector<uint32_t> times;
  for (const Msg& m : parent->events)
    if (m.GetCode() == ET_CountdownAlarm) times.push_back(EventArgs::AlarmTime(m));
  EXPECT_EQ(times, (std::vector<uint32_t>{0, 20000, 40000}));
  timer->AddAlarms(7, 1);
  // The three alarms that fired have left the list and 60000 remains. Every 7 ms adds 60000 / 7 =
  // 8571 more, 8572 in all.
  EXPECT_EQ(timer->GetAlarmCount(), 1u + 60000 / 7) << "further alarms can be added";
  timer->AddAlarms(0, 1);
  EXPECT_EQ(timer->GetAlarmCount(), 1u + 60000 / 7) << "a repeat every 0 ms adds nothing";
}

TEST_F(Countdown, TheTickStartsAtTheFirstDropWithOnePlayPerSecond) {
  Make();
  const uint32_t start = StepClock::now;
  timer->Start(10000);
  timer->SetTickSound(1);
  const uint32_t proper = start + 1001;
  const int32_t entry = SoundEffectSet::EntryOf(CountdownTimer::kTickEffect);
  ASSERT_GE(entry, 0);
  // A reference into the player's table, so the checks below read the entry as each pass leaves
  // it.
  const SoundEntry& tick = xSoundPlayers().entries[entry];
  EXPECT_EQ(At(proper, 0), "11") << "the pass that ends the lead-in";
  EXPECT_EQ(tick.playing, 0) << "not before the seconds drop";
  EXPECT_EQ(At(proper, 500), "10");
  ASSERT_EQ(tick.playing, 1);
  EXPECT_EQ(tick.channel, 1);
  // At 500 ms, 9500 are left and the digits show 10, so the sound is set to run for ten of its own
  // lengths. Later drops must not start it again, which the unchanged start time shows.
  EXPECT_EQ(tick.endTime - tick.startTime, static_cast<uint32_t>(10 * tick.lengthMs)) << "ten seconds left";
  const uint32_t started = tick.startTime;
  At(proper, 1001);
  At(proper, 2001);
  EXPECT_EQ(tick.startTime, started) << "started once";
}

TEST_F(Countdown, WithoutAnimationItStillCounts) {
  Make(0);
  EXPECT_EQ(Digits(), "");
  // Cel 1 is the ring and cel 2 the progress art. Neither may appear, yet the digits go on: 2500
  // ms left shows as 03.
  EXPECT_EQ(timer->Layer()->IsCelShown(1), 0) << "no ring";
  const uint32_t start = StepClock::now;
  timer->Start(5000);
  At(start + 1001, 0);
  EXPECT_EQ(At(start + 1001, 2500), "03");
  EXPECT_EQ(timer->Layer()->IsCelShown(2), 0) << "no progress";
}

TEST_F(Countdown, ACountdownShorterThanASecondEndsWithoutFailing) {
  // The rate is frames times 100000 over the duration: 12 * 100000 / 60000 = 20. Durations under
  // 1000 ms count as 1000, which also avoids a division by zero, and a result below 1 is raised to
  // 1.
  EXPECT_EQ(CountdownTimer::ProgressRate(12, 60000), 20);
  EXPECT_EQ(CountdownTimer::ProgressRate(12, 500), 1200) << "played as one second";
  EXPECT_EQ(CountdownTimer::ProgressRate(12, 0), 1200);
  EXPECT_EQ(CountdownTimer::ProgressRate(12, 4000000), 1) << "never 0, which plays a frame a step";
  Make();
  const uint32_t start = StepClock::now;
  timer->Start(0);  // a bot's phase time of 0
  // Even a countdown of 0 runs its full lead-in before it expires.
  At(start, 1001);
  Step(3, 0);
  EXPECT_EQ(parent->Count(ET_TimerExpired), 1);
  EXPECT_EQ(Digits(), "00");
}

TEST_F(Countdown, ThePlayerDragsItByItsHandle) {
  Make();
  const xRect art = timer->Layer()->GetFrameRect(9);
  ASSERT_EQ(art.left, 500);
  // The colour is read before the drag, so the same spot can be found again at the timer's new
  // place.
  const uint32_t body = Pixel(560, 40);
  ASSERT_NE(body, 0u);
  Press(art.left + 3, art.top + 3);
  Drain();
  // The grip is 3 pixels inside the handle, so this moves the timer by -97 - 3 = -100 across and
  // 53 - 3 = 50 down.
  Move(art.left - 97, art.top + 53);
  Drain();
  EXPECT_EQ(timer->GetBounds().left, 0) << "it moves on the handle's timer, not at once";
  // The dragged position is taken over only when the handle's timer fires, so the clock has to
  // pass its interval first.
  StepClock::now += 101;
  Step(2, 0);
  EXPECT_EQ(timer->GetBounds().left, -100);
  EXPECT_EQ(timer->GetBounds().top, 50);
  Move(10, 470);  // the pointer may leave the timer
  Release(10, 470);
  Drain();
  StepClock::now += 101;
  Step(4);
  // The grip point stays under the pointer: 10 - 503 = -493, partly off the screen and not held
  // back at the edge.
  EXPECT_EQ(timer->GetBounds().left, 10 - (art.left + 3));
  EXPECT_EQ(Pixel(560 + timer->GetBounds().left, 40 + timer->GetBounds().top), body);
  EXPECT_EQ(MouseInput::GetCapture(), nullptr);
}

TEST_F(Countdown, TheRunningTimerMatchesItsGoldenImage) {
  Make();
  const uint32_t start = StepClock::now;
  timer->Start(30000);
  At(start + 1001, 0);
  // 30000 - 12400 leaves 17600 ms, shown as 17 + 1 = 18, the number in the golden image's name.
  At(start + 1001, 12400);
  Step(3, 0);
  ExpectGolden("countdown-18", xRect(496, 0, 640, 96));
}

}  // namespace
