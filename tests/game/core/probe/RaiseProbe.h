#pragma once
// The test build of the game library (ZantorRaiseProbe.so): the library's
// own code, whose game thread runs an application that raises any code a
// test posts to the thread as RAISE_PROBE_MESSAGE (wParam = the code), from
// inside a window procedure as an error deep in the game would.

#include "plat/types.h"

constexpr plat::UINT RAISE_PROBE_MESSAGE = 0x8000 + 0x101;  // WM_APP + 0x101
