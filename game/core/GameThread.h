#pragma once
// The game thread: environment checks, creation, the run loop and the end.

#include <cstddef>
#include <cstdint>

#include "plat/types.h"

// The thread body; `instance` is the library's module handle. Returns 0.
plat::DWORD ClientDLLthread(void* instance);

// Name of the single-instance lock for a library path (cut to 255 characters).
void xInstanceLockName(const char* libraryPath, char* buffer, size_t size);
