#pragma once
// Accelerator tables: keys that give commands (WM_COMMAND) instead of typing.
//
// An entry with FVIRTKEY matches a WM_KEYDOWN (WM_SYSKEYDOWN with FALT) of that
// virtual key whose Shift, Ctrl and Alt state, as the message carries it (see
// input.h), is exactly the entry's. Any other entry is a character: it matches
// the WM_CHAR (WM_SYSCHAR with FALT) of that character code, whatever
// modifiers gave it. Tables come from module resources (type "ACCELERATORS",
// written by tools/rc) or from an array.

#include "plat/resource.h"
#include "plat/types.h"

namespace plat {

struct AcceleratorTableTag;
using HACCEL = AcceleratorTableTag*;

constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FNOINVERT = 0x02;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;

struct ACCEL {
  BYTE fVirt = 0;
  WORD key = 0;
  WORD cmd = 0;
};

// The table of the module's resource; the same handle on every call (it lives
// while the process does). Null when missing or damaged.
[[nodiscard]] HACCEL loadAccelerators(HINSTANCE instance, const ResourceId& id);
// A table of its own from entries; null for none.
[[nodiscard]] HACCEL createAcceleratorTable(const ACCEL* entries, int count);
// Frees a table made by createAcceleratorTable (loaded ones stay); FALSE for a stale handle.
BOOL destroyAcceleratorTable(HACCEL table);
// When msg matches an entry, sends WM_COMMAND (low word the command, high word
// 1) to hwnd and returns non-zero: the caller then neither translates nor
// dispatches msg. 0 otherwise (also for a stale table or window).
int translateAccelerator(HWND hwnd, HACCEL table, const MSG* msg);

}  // namespace plat
