// Multimedia timers: one-shot timers leave the table, a timer killed from its
// first callback, and the resolution calls.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "plat/mmtimer.h"
#include "plat/sync.h"
#include "plat/waveout.h"

namespace {

using namespace plat;

HANDLE gFired = nullptr;
void signalOnce(UINT, UINT, uintptr_t, uintptr_t, uintptr_t) { setEvent(gFired); }

TEST(MultimediaTimer, AOneShotTimerIsGoneOnceItFired) {
  gFired = createEvent(true, false);
  ASSERT_NE(gFired, nullptr);
  const size_t before = liveMultimediaTimers();
  const UINT id = timeSetEvent(1, 1, signalOnce, 0, TIME_ONESHOT);
  ASSERT_NE(id, 0u);
  ASSERT_EQ(waitForSingleObject(gFired, 5000), WAIT_OBJECT_0);
  // The timer's thread takes it out right after the callback returns.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (liveMultimediaTimers() > before && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  EXPECT_EQ(liveMultimediaTimers(), before) << "a fired one-shot timer stays in the table";
  EXPECT_EQ(timeKillEvent(id), MMSYSERR_INVALPARAM);
  closeHandle(gFired);
}

std::atomic<int> gCalls{0};
std::atomic<bool> gKilled{false};
void killOnFirstCall(UINT id, UINT, uintptr_t, uintptr_t, uintptr_t) {
  if (++gCalls == 1) {
    EXPECT_EQ(timeKillEvent(id), MMSYSERR_NOERROR);
    gKilled = true;
  }
}

// The shortest period makes the first callback come as early as it can, so
// a timer whose thread object were set only after the thread started would
// meet an empty one here.
TEST(MultimediaTimer, KillingFromTheVeryFirstCallbackIsSafe) {
  for (int round = 0; round < 200; ++round) {
    gCalls = 0;
    gKilled = false;
    const UINT id = timeSetEvent(1, 1, killOnFirstCall, 0, TIME_PERIODIC);
    ASSERT_NE(id, 0u);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!gKilled && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    ASSERT_TRUE(gKilled);
    EXPECT_EQ(gCalls.load(), 1);
    EXPECT_EQ(timeKillEvent(id), MMSYSERR_INVALPARAM);
  }
}

TEST(TimerResolution, CapsAndCountedPeriods) {
  TIMECAPS caps;
  ASSERT_EQ(timeGetDevCaps(&caps, sizeof caps), TIMERR_NOERROR);
  EXPECT_EQ(caps.wPeriodMin, 1u);
  EXPECT_GE(caps.wPeriodMax, 1000u);
  EXPECT_EQ(timeGetDevCaps(nullptr, sizeof caps), TIMERR_NOCANDO);
  EXPECT_EQ(timeGetDevCaps(&caps, 4), TIMERR_NOCANDO);

  struct Case {
    const char* what;
    bool begin;
    UINT period;
    UINT result;
  } cases[] = {
      {"begin with the minimum", true, 1, TIMERR_NOERROR},
      {"begin 10 twice", true, 10, TIMERR_NOERROR},
      {"", true, 10, TIMERR_NOERROR},
      {"a period of 0", true, 0, TIMERR_NOCANDO},
      {"beyond the maximum", true, caps.wPeriodMax + 1, TIMERR_NOCANDO},
      {"end 10", false, 10, TIMERR_NOERROR},
      {"end 10 again", false, 10, TIMERR_NOERROR},
      {"a third end of 10 has no begin", false, 10, TIMERR_NOCANDO},
      {"end of a period never begun", false, 33, TIMERR_NOCANDO},
      {"end 1", false, 1, TIMERR_NOERROR},
  };
  for (const auto& c : cases) {
    const UINT got = c.begin ? timeBeginPeriod(c.period) : timeEndPeriod(c.period);
    EXPECT_EQ(got, c.result) << c.what;
  }
}

}  // namespace
