#pragma once
// The program's version text and a few system values of the shell.

#include <cstdint>
#include <string>

#include "plat/types.h"

namespace shell {

// The file version of the program's version record, "%d.%d.%d.%d"; empty
// when the program has none.
std::string GetShellVersion();

// The current UTC time as a file time (100 ns units since 1601).
uint64_t GetSystemFileTime();
// days in file-time units (864000000000 per day).
int64_t DaysToFileTime(int64_t days);

// Makes window the foreground window. (This window system has no
// foreground lock time-out to lift around the call.)
void ForceForeground(plat::HWND window);

}  // namespace shell
