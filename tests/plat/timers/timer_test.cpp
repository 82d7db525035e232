// Timers: low priority, coalescing, pumping, thread timers, huge intervals.

#include <gtest/gtest.h>

#include <thread>

#include "../windows/recording_window.h"
#include "plat/clock.h"
#include "plat/queue.h"
#include "plat/thread.h"
#include "plat/timer.h"

namespace {

using namespace plat;

// Moves the tick clock forward through its offset, so tests can let minutes or weeks pass without
// sleeping. Steps add up, and the offset found at the start is put back at the end, even when a
// test fails early.
struct TickShift {
  DWORD saved = tickOffset();
  void by(DWORD ms) { setTickOffset(tickOffset() + ms); }
  ~TickShift() { setTickOffset(saved); }
};

class Timers : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ensureClass("TimerTestWindow");
    window = test::makeTopLevel("TimerTestWindow");
    // Creating the window may leave messages in the queue, and these would upset the exact counts
    // in the tests.
    test::drainQueue();
    test::MessageLog::instance().clear();
  }
  void TearDown() override { destroyWindow(window); }
  // Takes every message there is now, without waiting.
  std::vector<MSG> takeAll() {
    // Messages are only collected, not dispatched; a test that needs a timer procedure to run
    // calls dispatchMessage itself.
    std::vector<MSG> out;
    MSG msg;
    while (peekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) out.push_back(msg);
    return out;
  }
  HWND window = nullptr;
  TickShift clock;
};

TEST_F(Timers, TimerMessagesComeAfterPostedOnesAndCoalesce) {
  ASSERT_EQ(setTimer(window, 7, 50, nullptr), 7u);
  ASSERT_TRUE(postMessage(window, WM_USER, 0, 0));
  clock.by(500);  // ten intervals pass while nobody pumps
  const auto got = takeAll();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].message, WM_USER) << "posted messages first";
  EXPECT_EQ(got[1].message, WM_TIMER);
  EXPECT_EQ(got[1].hwnd, window);
  EXPECT_EQ(got[1].wParam, 7u);
  EXPECT_TRUE(takeAll().empty()) << "one WM_TIMER for all the intervals that passed";
  // One further interval gives one further message, so the long gap did not use up later ticks.
  clock.by(50);
  EXPECT_EQ(takeAll().size(), 1u);
  EXPECT_TRUE(killTimer(window, 7));
  clock.by(500);
  EXPECT_TRUE(takeAll().empty());
  // The timer is already gone, and the result says so.
  EXPECT_FALSE(killTimer(window, 7));
}

TEST_F(Timers, PaintComesBeforeTimersAndAfterPostedMessages) {
  // The three sources are set up in the reverse of the order expected below: timer first, then
  // paint, then the posted message. Order of arrival therefore cannot explain the result.
  ASSERT_TRUE(setTimer(window, 1, 10, nullptr));
  clock.by(100);
  invalidateRect(window, nullptr, 0);
  ASSERT_TRUE(postMessage(window, WM_USER, 0, 0));
  MSG msg;
  ASSERT_TRUE(peekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_USER);
  ASSERT_TRUE(peekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_PAINT);
  dispatchMessage(&msg);  // the default handling validates
  ASSERT_TRUE(peekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_TIMER);
}

TEST_F(Timers, TimersFireOnlyWhileTheirThreadPumps) {
  std::atomic<int> timerMessages{0};
  std::atomic<bool> pump{false};
  std::atomic<bool> stop{false};
  // The timer is set on this thread and so belongs to it. The test thread only moves the clock and
  // flips the flags.
  std::thread owner([&] {
    ASSERT_TRUE(setTimer(nullptr, 0, 10, nullptr));
    while (!stop) {
      if (!pump) {
        std::this_thread::yield();
        continue;
      }
      MSG msg;
      // The wait is limited to 5 ms so that the loop notices stop even when no message comes.
      if (waitForMessage(5) && peekMessage(&msg, nullptr, 0, 0, PM_REMOVE) && msg.message == WM_TIMER) ++timerMessages;
    }
  });
  clock.by(1000);  // a hundred intervals pass while the owner does not pump
  EXPECT_EQ(timerMessages.load(), 0);
  pump = true;
  // Pumping again gives one WM_TIMER for the time away, then one per interval.
  while (timerMessages.load() < 2) std::this_thread::yield();
  stop = true;
  // Must come before the atomics leave scope, since the thread refers to them.
  owner.join();
}

TEST_F(Timers, ThreadTimersPostWithoutWindowAndCallTheirProcedure) {
  // Static so that the lambda needs no capture and can convert to a TIMERPROC; cleared because it
  // keeps its content between repeated runs.
  static std::vector<uintptr_t> fired;
  fired.clear();
  const TIMERPROC proc = [](HWND hwnd, UINT message, uintptr_t id, DWORD) {
    EXPECT_EQ(hwnd, nullptr);
    EXPECT_EQ(message, WM_TIMER);
    fired.push_back(id);
  };
  const uintptr_t withProc = setTimer(nullptr, 0, 20, proc);
  const uintptr_t plain = setTimer(nullptr, 0, 20, nullptr);
  ASSERT_NE(withProc, 0u);
  ASSERT_NE(plain, 0u);
  EXPECT_NE(withProc, plain) << "thread timers get ids of their own";
  // Both timers have an interval of 20, so one step makes both due at the same time.
  clock.by(20);
  const auto got = takeAll();
  ASSERT_EQ(got.size(), 2u);
  for (const auto& msg : got) {
    EXPECT_EQ(msg.message, WM_TIMER);
    EXPECT_EQ(msg.hwnd, nullptr);
    dispatchMessage(&msg);
  }
  // Both messages were dispatched, but only one timer has a procedure, so exactly one id is
  // recorded.
  EXPECT_EQ(fired, std::vector<uintptr_t>{withProc});
  killTimer(nullptr, withProc);
  killTimer(nullptr, plain);
}

TEST_F(Timers, APostedTimerMessageCannotNameAProcedure) {
  static int calls = 0;
  calls = 0;
  const TIMERPROC proc = [](HWND, UINT, uintptr_t, DWORD) { ++calls; };
  // Nobody set a timer with this procedure: dispatch must not call it.
  ASSERT_TRUE(postMessage(window, WM_TIMER, 3, reinterpret_cast<LPARAM>(proc)));
  // The message carries a procedure address in its LPARAM. Dispatch must check it against the
  // timers that were set and not simply call it.
  for (const auto& msg : takeAll()) dispatchMessage(&msg);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(test::MessageLog::instance().count(window, WM_TIMER), 0u);
}

TEST_F(Timers, IntervalsAreClampedSoTheLargestNeverWrapsToZero) {
  struct Case {
    UINT interval;
    DWORD quietFor;  // no WM_TIMER within this time
    DWORD firesBy;   // one WM_TIMER by this time
  };
  const Case cases[] = {
      // The quiet time stays a minute short of the clamp: the real clock runs on
      // beside the shifted one, and a loaded machine must not make it fire early.
      {0xFFFFFFFFu, 0x7FFF0000u, 0x7FFFFFFFu},
      {0x80000000u, 0x7FFF0000u, 0x7FFFFFFFu},
      {0, 0, kTimerMinimumMs},
  };
  for (const auto& c : cases) {
    // Restores the offset after each case; otherwise the next one would start from a clock that is
    // already weeks ahead.
    TickShift local;
    ASSERT_TRUE(setTimer(window, 9, c.interval, nullptr));
    // Interval 0 has no quiet period to check: it is raised to the minimum and should fire once
    // that has passed.
    if (c.quietFor) {
      clock.by(c.quietFor);
      EXPECT_TRUE(takeAll().empty()) << "interval " << c.interval;
    }
    // Set from the saved offset and not added to the current one, so firesBy counts from the start
    // of the case. For the first two, 0x7FFF0000 becomes 0x7FFFFFFF, a step of 65535 ms.
    setTickOffset(local.saved + c.firesBy);
    EXPECT_EQ(takeAll().size(), 1u) << "interval " << c.interval;
    killTimer(window, 9);
  }
}

TEST_F(Timers, TimersSurviveTheTickWrap) {
  setTickOffset(0);
  // Read with offset 0, this is the real clock, which the next line subtracts to place the shifted
  // clock at a known value.
  const DWORD base = tickCount();
  // The clock now reads about 0xFFFFFFF5, so a timer of 100 ms falls due near 89, after the wrap.
  // A plain "now >= due" would fire it at once. After 50 ms the clock is near 39, after 110 ms
  // near 99.
  setTickOffset(0xFFFFFFFFu - base - 10);  // just below 2^32
  ASSERT_TRUE(setTimer(window, 2, 100, nullptr));
  clock.by(50);  // across the wrap, not yet due
  EXPECT_TRUE(takeAll().empty());
  clock.by(60);
  EXPECT_EQ(takeAll().size(), 1u);
}

TEST_F(Timers, WaitingForAMessageWakesForTheNextTimer) {
  ASSERT_TRUE(setTimer(window, 4, 15, nullptr));
  // The clock is not shifted here: the wait itself must end after about 15 ms, far below its limit
  // of 5 seconds.
  EXPECT_TRUE(waitForMessage(5000));
  MSG msg;
  ASSERT_TRUE(peekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_TIMER);
  killTimer(window, 4);
  EXPECT_FALSE(waitForMessage(10)) << "times out when nothing comes";
}

TEST_F(Timers, IdZeroComesBackAsTheIdTheMessagesCarry) {
  // Id 0 for a window timer is replaced by 1, and the caller has to use the returned id to match
  // messages and to stop the timer.
  const uintptr_t id = setTimer(window, 0, 10, nullptr);
  ASSERT_EQ(id, 1u);
  clock.by(20);
  MSG msg;
  ASSERT_TRUE(peekMessage(&msg, window, WM_TIMER, WM_TIMER, PM_REMOVE));
  EXPECT_EQ(msg.wParam, id);
  EXPECT_TRUE(killTimer(window, id));
  clock.by(20);
  EXPECT_FALSE(peekMessage(&msg, window, WM_TIMER, WM_TIMER, PM_REMOVE)) << "killTimer with the returned id stops it";
}

TEST_F(Timers, DestroyingAWindowDropsItsTimers) {
  HWND other = test::makeTopLevel("TimerTestWindow");
  // Clears what creating the second window put in the queue, so that the check for an empty queue
  // below concerns the timer alone.
  test::drainQueue();
  ASSERT_TRUE(setTimer(other, 1, 10, nullptr));
  destroyWindow(other);
  clock.by(100);
  EXPECT_TRUE(takeAll().empty());
  EXPECT_FALSE(killTimer(other, 1));
  // A destroyed window is refused as the owner of a new timer, and 0 reports the failure.
  EXPECT_EQ(setTimer(other, 1, 10, nullptr), 0u);
}

}  // namespace
