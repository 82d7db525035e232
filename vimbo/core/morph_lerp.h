#pragma once
// Interpolation of the values a morph shape stores twice, at a Fixed ratio.

#include "vimbo/core/color_types.h"
#include "vimbo/core/fixed_types.h"

namespace vimbo {

// a + FixedMul(t, b - a), in 32-bit wrapping arithmetic; t outside [0, 1.0] extrapolates.
int32_t Lerp(int32_t a, int32_t b, Fixed t);
// Each field by Lerp; the empty marker is not treated specially.
FixedRect RectLerp(const FixedRect& a, const FixedRect& b, Fixed t);
FixedMatrix MatrixLerp(const FixedMatrix& a, const FixedMatrix& b, Fixed t);
SplitColor SplitColorLerp(const SplitColor& a, const SplitColor& b, Fixed t);
// t <= 0 gives a, t >= 1.0 gives b unchanged; else each byte by Lerp.
PackedColor PackedColorLerp(PackedColor a, PackedColor b, Fixed t);

}  // namespace vimbo
