#pragma once
// Clocks: the 32-bit millisecond tick, the performance counter and file time.

#include <cstdint>

#include "plat/types.h"

namespace plat {

// Milliseconds from a monotonic clock as a wrapping 32-bit count, plus the
// test offset. Code that compares ticks must do so wrap-safe.
DWORD tickCount();
// The same count at the system timer's resolution (a few milliseconds),
// for checks made so often that reading the precise clock would dominate.
DWORD coarseTickCount();

// Shifts every later tickCount() by `offset` (so a test can start the clock
// just below 2^32, e.g. setTickOffset(0xFFFFFFFF - tickCount() - 500)).
// Also read from the environment variable ZEV_TICK_OFFSET at start.
void setTickOffset(DWORD offset);
DWORD tickOffset();

// High-resolution counter and its frequency in counts per second.
int64_t performanceCounter();
int64_t performanceFrequency();

// Current time as 100 ns units since 1601-01-01 UTC.
uint64_t fileTimeNow();
// Conversions between file time and Unix time in seconds.
uint64_t fileTimeFromUnix(int64_t unixSeconds, uint32_t nanoseconds = 0);
int64_t unixFromFileTime(uint64_t fileTime);

}  // namespace plat
