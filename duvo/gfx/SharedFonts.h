#pragma once
// The canvases' fonts, made once for each size, slant and face and shared by
// every canvas. Making a font opens and sizes its face (the face's hinting
// program runs), which text redrawn at every frame by canvases made for one
// draw cannot afford. A shared font stays until xClearSharedFonts, which a
// new canvas host (a new game) runs; a canvas that has one selected keeps it
// usable meanwhile. Canvases never delete a shared font. Any thread.

#include "plat/gdi.h"

// The font of `height` (negative: pixels per em), slant and face; made with
// xCreateFont (and raising as it does) the first time.
plat::HFONT xSharedFont(int height, bool italic, const char* face);
// Deletes every shared font.
void xClearSharedFonts();
