/*
 * Checks the millisecond tick, its coarse variant, the file time conversions and the performance
 * counter. The tick tests shift the count through an offset that outlives a test, so a guard saves
 * it first and restores it on leaving, even after a failed ASSERT. Differences between ticks are
 * taken modulo 2^32, so they hold across the wrap.
 */
#include "plat/clock.h"

#include <gtest/gtest.h>

namespace {

struct TickOffsetGuard {
  plat::DWORD saved = plat::tickOffset();
  ~TickOffsetGuard() { plat::setTickOffset(saved); }
};

TEST(Clock, TickWrapsAt32BitsWithTheTestOffset) {
  TickOffsetGuard guard;
  plat::setTickOffset(0);
  const plat::DWORD base = plat::tickCount();
  // base plus this offset is 0xFFFFFFFD, whatever the clock read.
  plat::setTickOffset(0xFFFFFFFFu - base - 2);  // two milliseconds below the wrap
  const plat::DWORD before = plat::tickCount();
  EXPECT_GE(before, 0xFFFFFFF0u);
  plat::DWORD after = before;
  // The bound turns a stopped clock into a failure instead of a hang.
  for (int i = 0; i < 1000000 && after >= before; ++i) after = plat::tickCount();
  EXPECT_LT(after, before) << "the tick must wrap to small values";
  EXPECT_LT(static_cast<plat::DWORD>(after - before), 1000u) << "wrap-safe difference stays small";
}

// The coarse count is the same clock a timer interrupt behind at most: never
// ahead of the precise count, never more than a few ms behind, offset alike.
TEST(Clock, CoarseTickFollowsTheTickWithinTheTimerResolution) {
  TickOffsetGuard guard;
  for (plat::DWORD offset : {0u, 0xFFFFFFFFu - plat::tickCount()}) {
    plat::setTickOffset(offset);
    for (int i = 0; i < 1000; ++i) {
      const plat::DWORD before = plat::tickCount();
      const plat::DWORD coarse = plat::coarseTickCount();
      const plat::DWORD after = plat::tickCount();
      // Read between two precise ticks, the coarse one may not pass the later nor trail the
      // earlier by over 20. The signed cast keeps this true across the wrap.
      ASSERT_GE(static_cast<int32_t>(after - coarse), 0) << "offset " << offset;
      ASSERT_LE(static_cast<int32_t>(before - coarse), 20) << "offset " << offset;
    }
  }
}

TEST(Clock, FileTimeCountsHundredNanosecondsSince1601) {
  struct Case { int64_t unixSeconds; uint64_t fileTime; };
  const Case cases[] = {
      {0, 116444736000000000ULL},
      {1, 116444736010000000ULL},
      {946684800, 125911584000000000ULL},  // 2000-01-01
  };
  for (const auto& c : cases) {
    // One second is 10,000,000 units.
    EXPECT_EQ(plat::fileTimeFromUnix(c.unixSeconds), c.fileTime);
    EXPECT_EQ(plat::unixFromFileTime(c.fileTime), c.unixSeconds);
  }
  EXPECT_GT(plat::fileTimeNow(), plat::fileTimeFromUnix(1700000000));
}

TEST(Clock, PerformanceCounterAdvances) {
  const int64_t a = plat::performanceCounter();
  const int64_t b = plat::performanceCounter();
  EXPECT_GE(b, a);
  EXPECT_EQ(plat::performanceFrequency(), 1000000000);
}

}  // namespace
