#pragma once
// The view matrix that maps a movie's frame rectangle (twips) onto a window
// (pixels, times 4 when anti-aliased) for a scale mode.

#include "vimbo/core/fixed_types.h"

namespace vimbo {

FixedMatrix ComputeViewMatrix(const FixedRect& sourceTwips, const FixedRect& destinationPixels, bool highQuality, int scaleMode);

}  // namespace vimbo
