#pragma once
// The screen's palette state: the stock 20 static colours and, on a simulated
// 8-bit screen, the 256-entry system palette that foreground realisation fills.

#include "plat/gdi.h"

namespace plat::gfx {

// The 20 static colours, entries 0-9 then 246-255.
const PALETTEENTRY* staticColours();
// Bits per pixel of the virtual display (32 by default).
int screenBitsPerPixel();
bool screenIsPaletted();
// Copies system entries; returns the count copied.
UINT systemPaletteEntries(UINT start, UINT count, PALETTEENTRY* out);
// Puts a logical palette's colours into entries 10-245; returns how many changed.
UINT realizeIntoSystemPalette(const PALETTEENTRY* entries, int count);
// The system palette colour nearest to a colour (the colour itself on true colour screens).
COLORREF quantizeToSystemPalette(COLORREF colour);

}  // namespace plat::gfx
