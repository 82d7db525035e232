#pragma once
// Threads: ids, start, timed join, detach after a time-out.

#include "plat/types.h"

namespace plat {

// The calling thread's id: non-zero, 32 bits, given out on first use and
// never reused within the process.
ThreadId currentThreadId();

}  // namespace plat
