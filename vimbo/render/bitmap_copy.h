#pragma once
// Direct copies of opaque, unsmoothed, untransformed bitmap fills into the
// frame buffer, in the frame buffer's own format and without the span
// buffer: 8-bit (ordered palette dither), 5-5-5, 5-6-5 and 32-bit frame
// buffers, from 8-bit, 5-5-5 and 32-bit bitmaps.

#include "vimbo/render/raster_types.h"

namespace vimbo {

// The copy for a frame buffer format and bitmap format, or null.
BitmapCopy DirectBitmapCopy(int frameFormat, int32_t bitmapFormat);

}  // namespace vimbo
