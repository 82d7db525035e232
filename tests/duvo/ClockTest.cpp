#include <gtest/gtest.h>

#include "FakeClock.h"
#include "duvo/core/xClock.h"
#include "plat/clock.h"

namespace {

TEST(Clock, LaterThanAroundTheWrap) {
  FakeClock clock;
  // Raw tick counts: ordinary, just before the wrap, and just after it.
  for (uint32_t ticks : {5000u, 0xFFFFFFFFu, 0xFFFFFFFEu, 0u, 3u}) {
    FakeClock::SetTicks(ticks);
    xResetMilliseconds();
    FakeClock::SetTicks(ticks);
    uint32_t now = xGetMilliseconds();
    EXPECT_EQ(xTimeIsLaterThan(now + 1), 0) << ticks;
    EXPECT_EQ(xTimeIsLaterThan(now), 0) << ticks;
    EXPECT_EQ(xTimeIsLaterThan(now - 1), 1) << ticks;
  }
}

TEST(Clock, MillisecondsWrapWithTheTickCount) {
  FakeClock clock(0xFFFFFFF0u);
  xResetMilliseconds();
  uint32_t before = xGetMilliseconds();
  FakeClock::Advance(0x20);
  uint32_t after = xGetMilliseconds();
  EXPECT_EQ(after - before, 0x20u);
  EXPECT_EQ(xTimeIsLaterThan(before), 1);  // stamped before the tick count wrapped
}

TEST(Clock, RealTickCountWithOffsetJustBelowTheWrap) {
  plat::DWORD saved = plat::tickOffset();
  plat::setTickOffset(0);
  plat::setTickOffset(0xFFFFFFFFu - plat::tickCount() - 5);
  xResetMilliseconds();
  uint32_t stamp = xGetMilliseconds();
  EXPECT_LT(plat::tickCount() - 0xFFFFFF00u, 0x1000u);  // we are just below 2^32
  // After the wrap a stamp from before it reads as past, and one ahead as future.
  while (plat::tickCount() > 0x80000000u) {
  }
  EXPECT_EQ(xTimeIsLaterThan(stamp), 1);
  EXPECT_EQ(xTimeIsLaterThan(xGetMilliseconds() + 100), 0);
  plat::setTickOffset(saved);
  xResetMilliseconds();
}

}  // namespace
