#pragma once
// The screen palette that palette frame buffers draw with (screens of 8 bits
// or fewer), kept once per process, and the palette handling of the play
// windows on such screens.
//
// The play window code uses these on WM_QUERYNEWPALETTE and
// WM_PALETTECHANGED; the frame buffer takes the shared record when it makes a
// palette bitmap. UI thread only.

#include "plat/gdi.h"
#include "vimbo/render/palette_cache.h"

namespace vimbo {

// The shared palette record, looked for once per process (again after
// ResetPalettes): on a palette device of exactly 8 bits the current system
// palette with the static entries marked 0 and the rest PC_NOCOLLAPSE, on
// other screens of 8 bits or fewer the system palette's colours; null on
// deeper screens. The record stays owned by this module (add a reference to
// keep it past a ResetPalettes).
PaletteCache* GetSharedPalette();
// The same record for a frame buffer: looked for first when needed.
PaletteCache* GetSharedPaletteCache();

// The standard palette on a palette device: 16 greys (0, 16, ... 224, 255) and
// the 6 x 6 x 6 cube of 0, 51, ... 255 (blue outermost, red innermost) without
// its six greys, 226 entries. Null on other screens. The caller deletes it.
plat::HPALETTE MakeStandardPalette();

// When a shared palette exists and the system palette's colours differ from
// it, ResetPalettes.
void CheckSystemPalette();

// Every live player drops its bitmap (through the handler below) and the
// shared palette is destroyed, to be looked for again when next needed.
void ResetPalettes();

// What ResetPalettes does for the live players: invalidate each window whole
// and drop its bitmap. Set by the play window code; none by default.
void SetPaletteResetHandler(void (*dropEveryFrameBuffer)());

}  // namespace vimbo
