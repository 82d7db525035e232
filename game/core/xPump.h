#pragma once
// The game thread's message pump and dispatcher. Game thread only.

#include "game/core/xKeyQueue.h"
#include "plat/types.h"

// Message the hook window receives for every game-thread message (lParam: the MSG).
constexpr plat::UINT WM_GAME_HOOK = 0x400 + 117;

// Takes at most one message (keys first, then mouse, then any: blocking while
// the wait flag is set, else only peeking), dispatches it, then runs a pending
// Escape. Returns the dispatch result. Raises what the message raised.
plat::LRESULT xPumpMessage();
// Handles one message: WM_QUIT raises ERR_QUIT; activation and close go to the
// application; the hook window or the modeless dialog may consume it, else it
// is translated and dispatched; navigation key-downs and characters then go
// to the key queue (Esc to the application's Escape).
plat::LRESULT xDispatchMessage(const plat::MSG* msg);

// One modeless dialog / one hook window at a time: the first registration wins
// and clearing with another window does nothing.
void xSetModelessDialog(plat::HWND dialog);
void xClearModelessDialog(plat::HWND dialog);
void xSetHookWindow(plat::HWND window);
void xClearHookWindow(plat::HWND window);

// The oldest code of the key queue, or 0 (see the KEYQ_ flags); pumps
// messages while it waits, and so may raise.
int16_t xKeyQueueGet(uint16_t flags);
