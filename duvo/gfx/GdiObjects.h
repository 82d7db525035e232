#pragma once
// GDI objects of the canvases. Each creation first asks the host's
// low-resources test and raises ERR_NO_RESOURCES (2) when it fails or GDI
// gives no object; deleting ignores a null handle.

#include "plat/gdi.h"

plat::HBRUSH xCreateSolidBrush(plat::COLORREF colour);
plat::HPEN xCreatePen(int width, plat::COLORREF colour);
plat::HPALETTE xCreatePalette(const plat::LOGPALETTE* palette);
plat::HFONT xCreateFont(int height, bool italic, const char* face);
void xDeleteObject(plat::HGDIOBJ object);
