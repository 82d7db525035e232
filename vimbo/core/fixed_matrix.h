#pragma once
// 2x3 affine matrices: transforms, concatenation, inversion.

#include "vimbo/core/fixed_types.h"

namespace vimbo {

FixedMatrix MatrixIdentity();
FixedMatrix MatrixScale(Fixed sx, Fixed sy);
FixedPoint MatrixTransformPoint(const FixedMatrix& m, FixedPoint p);
FixedPoint MatrixTransformVector(const FixedMatrix& m, FixedPoint v);
// Bounds of the four transformed corners; empty stays empty.
FixedRect MatrixTransformRect(const FixedMatrix& m, const FixedRect& r);
// The matrix that applies m first, then n.
FixedMatrix MatrixConcat(const FixedMatrix& m, const FixedMatrix& n);
// The inverse; the identity for a singular matrix (all-zero included).
FixedMatrix MatrixInvert(const FixedMatrix& m);
// Line width w through m; a positive width never becomes 0.
int32_t MatrixScaleWidth(const FixedMatrix& m, int32_t w);
bool MatrixNearlyEqual(const FixedMatrix& m, const FixedMatrix& n, int32_t tolerance);
// No rotation or skew worth drawing and no mirroring.
bool MatrixIsUpright(const FixedMatrix& m);

}  // namespace vimbo
