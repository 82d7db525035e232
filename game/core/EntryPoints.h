#pragma once
// Shell-side state of the entry points, for tests that run them in process.

#include <cstdint>

// How long ClientDLLstop waits for the game thread before leaving it (30000 ms).
void xSetStopTimeout(uint32_t milliseconds);
// True while a game thread that ClientDLLstop had to leave is still running;
// ClientDLLstart refuses until it has ended.
bool xAbandonedThreadRunning();
// Called by the game thread once its message queue exists, so that the
// WM_QUIT of an early ClientDLLstop is never lost.
void xGameThreadQueueReady();
