#pragma once
// Window and thread timers, delivered as WM_TIMER by the owner thread's pump.
//
// A timer belongs to the thread of its window (window timer) or to the calling
// thread (thread timer, WM_TIMER with hwnd null). WM_TIMER is made only while
// that thread retrieves messages and nothing else is queued, at most one per
// timer however many intervals passed, with wParam the timer id and lParam
// the timer procedure (dispatchMessage calls the procedure instead of the
// window procedure; only a procedure that was really set is called).
//
// Intervals are clamped to [kTimerMinimumMs, kTimerMaximumMs], so a huge
// interval such as 0xFFFFFFFF never wraps round to "due at once".
// Due times compare wrap-safe on plat::tickCount.

#include "plat/types.h"

namespace plat {

constexpr DWORD kTimerMinimumMs = 10;
constexpr DWORD kTimerMaximumMs = 0x7FFFFFFF;

// hwnd non-null: creates or replaces the window timer (hwnd, id); returns id,
// 0 for a stale window. Id 0 becomes 1: the returned id is the one WM_TIMER
// carries and killTimer takes. hwnd null: creates a new thread timer
// with an id of its own choosing (id is ignored) and returns that id.
[[nodiscard]] uintptr_t setTimer(HWND hwnd, uintptr_t id, UINT intervalMs, TIMERPROC proc);

// Removes a timer (hwnd null: a thread timer of the calling thread); a pending
// WM_TIMER of it is not made any more. False when there is no such timer.
BOOL killTimer(HWND hwnd, uintptr_t id);

}  // namespace plat
