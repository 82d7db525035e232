#pragma once
// Thread ids given out before a thread runs, so its creator knows the id.

#include "plat/types.h"

namespace plat::detail {

// A fresh id, never handed out before.
ThreadId allocateThreadId();
// Makes `id` the calling thread's id; called first thing in a new thread.
void adoptThreadId(ThreadId id);

}  // namespace plat::detail
