#pragma once
// The system's multimedia timer resolution: its smallest period, and raising
// the resolution for as long as a player or the mixer runs. Every begin
// needs its end with the same period.
//
// This platform's timers are already precise to the millisecond and it has no
// period calls yet, so the smallest period is 1 ms and begin and end only
// keep the count; once the platform offers timeGetDevCaps, timeBeginPeriod
// and timeEndPeriod, these three call them.

#include <cstdint>

namespace vimbo {

uint32_t MinimumTimerPeriod();
void BeginTimerPeriod(uint32_t periodMs);
void EndTimerPeriod(uint32_t periodMs);
// Begins not yet ended (for tests).
int OpenTimerPeriods();

}  // namespace vimbo
