#pragma once
// The play window's palette handling on screens of 8 bits or fewer: the
// shared screen palette the frame buffer draws with, the standard palette
// realised when the window comes to the front, and the check of the system
// palette when another window changed it. On deeper screens there is no
// shared palette and the palette messages change nothing.
//
// The palette algorithms themselves (the shared palette, the standard
// palette, the system palette check) belong to the frame buffer's palette
// side; until it offers them this seam answers as a true-colour screen does.

#include "plat/gdi.h"

namespace vimbo {

// The shared screen palette, or null (true-colour screens).
plat::HPALETTE SharedScreenPalette();
// WM_QUERYNEWPALETTE: realises a standard palette in the foreground and takes
// the system palette's colours; false when no standard palette can be made.
bool RealizeStandardPalette(plat::HWND window);
// WM_PALETTECHANGED from another window: checks the system palette (a change
// resets the palettes) and realises the shared one in the background.
void CheckScreenPalette(plat::HWND window);
// The screen palette is gone: every live player drops its bitmap and
// repaints whole, and the shared palette is looked for again when next needed.
void ResetPalettes();

}  // namespace vimbo
