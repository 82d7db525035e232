#pragma once
// Basic types of the platform layer, shared by every seam.
//
// Naming: functions are camelCase verbs in namespace plat (plat::postMessage,
// plat::createWindow); the numbers the system's code relies on keep their
// classic names (WM_TIMER, IDOK, the WinSock error values) so that code reads
// the same as the design it follows.
//
// Results. Each seam keeps the error style its callers expect (BOOL or bool,
// errno values, ERROR_ codes, MMRESULT, WinSock numbers with a per-thread last
// error), so code reads the same as the design it follows. Whatever the style,
// a result that tells whether the call did what was asked, and that a caller
// cannot ignore without losing something (a message not delivered, a handle
// or timer not made, bytes not sent or written, a device not opened), is
// marked [[nodiscard]]. Results that only report earlier state (the previous
// focus, whether a window was visible) are not. A caller that has a reason to
// ignore a marked result says so with a (void) cast and a short comment.
//
// Handles (windows, modules, events, timers, sockets) are opaque values that
// plat hands out and checks on every use; a stale handle is refused, never
// dereferenced. Message parameters that may carry a pointer are pointer-wide.

#include <cstdint>

namespace plat {

using BOOL = int;
using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = uint32_t;
using LONG = int32_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

// A thread's id: non-zero, 32 bits, unique within the process while it runs.
using ThreadId = uint32_t;

struct WindowTag;
// A window handle: compared, stored and passed, never dereferenced by callers.
using HWND = WindowTag*;

struct ModuleTag;
// A loaded module (the program itself or a library loaded at run time).
using HMODULE = ModuleTag*;
using HINSTANCE = HMODULE;

struct POINT {
  LONG x = 0;
  LONG y = 0;
};

struct SIZE {
  LONG cx = 0;
  LONG cy = 0;
};

struct RECT {
  LONG left = 0;
  LONG top = 0;
  LONG right = 0;
  LONG bottom = 0;
};

// One queued message, as get and peek return it.
struct MSG {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  DWORD time = 0;
  POINT pt;
  // Input messages: the buttons and modifier keys held when the input
  // happened (MK_* bits and MK_ALT, see input.h); 0 for other messages.
  DWORD inputState = 0;
};

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, uintptr_t idEvent, DWORD tickCount);

constexpr WORD loWord(uintptr_t v) { return static_cast<WORD>(v & 0xFFFF); }
constexpr WORD hiWord(uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
constexpr DWORD makeLong(WORD lo, WORD hi) { return static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16); }

}  // namespace plat
