#pragma once
// What the drawing layer needs from the game thread that hosts it: the module
// whose string table names the font faces and whose instance names the window
// class, the parent window and rectangle of the start record, the thread's
// message pump, the low-resources test and whether drawing is flushed. The
// game thread installs its own at start-up; until then the defaults below
// serve (a test host sets the parent itself).

#include <cstdint>

#include "plat/types.h"

struct xCanvasHost {
  // Module of the string table (font faces 9-13) and of the window class; null = the program.
  plat::HINSTANCE instance = nullptr;
  // The shell's window, parent of the game's screen window, and where the
  // screen window goes (parent client coordinates).
  plat::HWND parent = nullptr;
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 640;
  int32_t bottom = 480;
  // Handles one message of the game thread; null pumps plat's queue directly.
  void (*pumpOnce)() = nullptr;
  // Non-zero when GDI objects should not be made now; null answers "enough".
  int (*lowResources)() = nullptr;
  // Flush batched drawing after every drawing operation.
  bool flushAfterDrawing = true;
};

void xSetCanvasHost(const xCanvasHost& host);
const xCanvasHost& xGetCanvasHost();
// Runs the host's pump once (plat's queue when it has none).
void xCanvasHostPumpOnce();
// Flushes batched drawing when the host asks for it.
void xCanvasFlush();
