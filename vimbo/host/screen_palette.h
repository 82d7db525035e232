#pragma once
// The play window's palette handling on screens of 8 bits or fewer: the
// shared screen palette it paints with, the standard palette realised when
// the window comes to the front, and the check of the system palette when
// another window changed it. On deeper screens there is no shared palette and
// the palette messages change nothing.
//
// The palette algorithms themselves (shared palette, standard palette, system
// palette check, reset) are the frame buffer's palette side
// (vimbo/render/shared_palette.h); built without it, this seam answers as a
// true-colour screen does.

#include "plat/gdi.h"

namespace vimbo {

// The shared screen palette, or null (true-colour screens).
plat::HPALETTE SharedScreenPalette();
// WM_QUERYNEWPALETTE: realises a standard palette in the foreground so the
// system palette takes its colours, checks the system palette and realises
// the shared one; false when no standard palette can be made.
bool RealizeStandardPalette(plat::HWND window);
// WM_PALETTECHANGED from another window: checks the system palette (a change
// resets the palettes) and realises the shared one in the background.
void CheckScreenPalette(plat::HWND window);

}  // namespace vimbo
