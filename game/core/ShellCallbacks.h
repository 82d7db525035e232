#pragma once
// The shell's callbacks, handed to ClientDLLstart. ShellQueryValue answers a
// named member value as text (never null from a sound shell; a null answer
// refuses the start). ShellTransformValue is stored and never called by the
// game.

#include <cstdint>

using ShellQueryValueProc = const char* (*)(const char* name);
using ShellTransformValueProc = uint32_t (*)(uint32_t value);
