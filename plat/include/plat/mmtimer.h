#pragma once
// The multimedia clock and periodic multimedia timers.
//
// multimediaTime() is the clock sound code reads: milliseconds, wrapping at
// 2^32. With the null audio backend it is the null backend's virtual clock
// (advanced only by advanceNullAudio, so tests are deterministic); otherwise
// it is tickCount().
//
// A periodic timer calls its function on a timer thread of its own every
// period milliseconds (real time, whatever the backend). It may be killed
// from anywhere, its own callback included; after timeKillEvent returns from
// another thread, the callback does not run again.

#include "plat/types.h"

namespace plat {

DWORD multimediaTime();

using MmTimerCallback = void (*)(UINT timerId, UINT message, uintptr_t user, uintptr_t reserved1, uintptr_t reserved2);

constexpr UINT TIME_ONESHOT = 0x0000;
constexpr UINT TIME_PERIODIC = 0x0001;

// Starts a timer; returns its id (non-zero) or 0 for a period of 0.
[[nodiscard]] UINT timeSetEvent(UINT periodMs, UINT resolutionMs, MmTimerCallback callback, uintptr_t user, UINT flags);
// Stops a timer: 0 on success, MMSYSERR_INVALPARAM (11) for an unknown id.
UINT timeKillEvent(UINT timerId);

}  // namespace plat
