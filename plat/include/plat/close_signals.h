#pragma once
// Stopping a program with windows from outside: SIGINT (Ctrl-C) and SIGTERM.
//
// Once the process has a top-level window, the first such signal posts
// WM_CLOSE to every top-level window, so the program closes as if a person
// had closed it, and may refuse; when it has not ended after the grace time
// (5 s), WM_QUIT is posted to each thread that owned one of those windows. A
// second signal ends the process at once (exit status 128 + the signal),
// after the screen's mode is put back; a third ends it even while that waits.

#include "plat/types.h"

namespace plat {

constexpr DWORD kCloseSignalGraceMs = 5000;

// Installs the handlers now (creating the first top-level window does it).
void installCloseSignals();
// Test side: the time between WM_CLOSE and WM_QUIT.
void setCloseSignalGrace(DWORD ms);

}  // namespace plat
