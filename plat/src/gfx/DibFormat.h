#pragma once
// Reading a BITMAPINFO into a surface description.

#include "gfx/DeviceContext.h"

namespace plat::gfx {

// Fills format, size, row order, colour table and masks (not the pixels) from
// info; false for a header this layer does not draw (bad depth, compression,
// size or colour count). DIB_PAL_COLORS tables come from dc's palette.
bool describeDib(const BITMAPINFO* info, UINT usage, const DeviceContext* dc, Surface& out);
// Writes the surface's format into info's header and colour table (masks for bitfields).
void writeDibHeader(const Surface& surface, BITMAPINFO* info);

}  // namespace plat::gfx
