#pragma once
// The multimedia clock and periodic multimedia timers.
//
// multimediaTime() is the clock sound code reads: milliseconds, wrapping at
// 2^32. With the null audio backend stepped by hand it is the null backend's
// virtual clock (advanced only by advanceNullAudio, so tests are
// deterministic); otherwise it is tickCount().
//
// A periodic timer calls its function on a timer thread of its own every
// period milliseconds (real time, whatever the backend). It may be killed
// from anywhere, its own callback included; after timeKillEvent returns from
// another thread, the callback does not run again.

#include <cstddef>

#include "plat/types.h"

namespace plat {

DWORD multimediaTime();

using MmTimerCallback = void (*)(UINT timerId, UINT message, uintptr_t user, uintptr_t reserved1, uintptr_t reserved2);

constexpr UINT TIME_ONESHOT = 0x0000;
constexpr UINT TIME_PERIODIC = 0x0001;

// Starts a timer; returns its id (non-zero) or 0 for a period of 0.
[[nodiscard]] UINT timeSetEvent(UINT periodMs, UINT resolutionMs, MmTimerCallback callback, uintptr_t user, UINT flags);
// Stops a timer: 0 on success, MMSYSERR_INVALPARAM (11) for an unknown id. A
// one-shot timer leaves the table once it has fired, so killing it afterwards
// gives MMSYSERR_INVALPARAM too.
UINT timeKillEvent(UINT timerId);

// Test side: how many timers are in the table (started, not killed, and for
// one-shot timers not yet fired).
size_t liveMultimediaTimers();

// Timer resolution. Timers here are already precise to the millisecond, so a
// period request changes nothing; the requests are counted so that every end
// must match a begin, as callers expect.
struct TIMECAPS {
  UINT wPeriodMin = 0;
  UINT wPeriodMax = 0;
};
constexpr UINT TIMERR_NOERROR = 0;
constexpr UINT TIMERR_NOCANDO = 97;
constexpr UINT kTimerPeriodMin = 1;
constexpr UINT kTimerPeriodMax = 1000000;
// Fills caps (size must be sizeof(TIMECAPS)): periods 1 to 1000000 ms. TIMERR_NOCANDO for a bad argument.
UINT timeGetDevCaps(TIMECAPS* caps, UINT size);
// TIMERR_NOCANDO for a period outside the range.
[[nodiscard]] UINT timeBeginPeriod(UINT periodMs);
// TIMERR_NOCANDO unless a begin with the same period is still open.
UINT timeEndPeriod(UINT periodMs);

}  // namespace plat
