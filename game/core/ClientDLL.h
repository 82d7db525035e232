#pragma once
// The game library's two exports, called by the shell on its own thread.
// ClientDLLstart starts the game thread and returns its id (0 when the game
// did not start); ClientDLLstop ends it. Nothing raised inside the library
// leaves either call.

#include <cstdint>

#include "game/core/ShellCallbacks.h"
#include "plat/types.h"

extern "C" {
int ClientDLLstart(plat::HINSTANCE instance, plat::HWND parent, int32_t left, int32_t top, int32_t right,
                   int32_t bottom, const void* loginData, int32_t loginDataLength, const char* nickname,
                   ShellTransformValueProc transformValue, ShellQueryValueProc queryValue);
void ClientDLLstop();
}

using ClientDLLstartProc = decltype(&ClientDLLstart);
using ClientDLLstopProc = decltype(&ClientDLLstop);
