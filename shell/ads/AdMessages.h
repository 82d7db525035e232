#pragma once
// The hidden shell window's message for the ad hook: a banner has arrived and
// waits in the hook to be shown on the window's own thread. Clear of the
// shell's other codes (WM_USER+2 to WM_USER+9, and 1374, the HTML control's
// WM_PAGE_LOADED).

#include "plat/types.h"

namespace shell::ads {

constexpr plat::UINT kWmUser = 0x400;
// wParam and lParam 0; the handler calls AdHook::ShowQueuedAd and returns 0.
constexpr plat::UINT WM_SHELL_SHOW_AD = kWmUser + 16;

}  // namespace shell::ads
