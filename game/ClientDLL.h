#pragma once
// The game library's two exports, called by the shell on its own thread.
// ClientDLLstart starts the game thread and returns its id (0 when the game
// did not start); ClientDLLstop ends it. Nothing raised inside the library
// leaves either call.

#include <cstdint>

#include "plat/types.h"

// The shell's callbacks. ShellQueryValue answers a named member value as text
// (never null from a sound shell; a null answer refuses the start).
// ShellTransformValue is stored and never called by the game.
using ShellQueryValueProc = const char* (*)(const char* name);
using ShellTransformValueProc = uint32_t (*)(uint32_t value);

extern "C" {
int ClientDLLstart(plat::HINSTANCE instance, plat::HWND parent, int32_t left, int32_t top, int32_t right,
                   int32_t bottom, const void* loginData, int32_t loginDataLength, const char* nickname,
                   ShellTransformValueProc transformValue, ShellQueryValueProc queryValue);
void ClientDLLstop();
}

using ClientDLLstartProc = decltype(&ClientDLLstart);
using ClientDLLstopProc = decltype(&ClientDLLstop);
