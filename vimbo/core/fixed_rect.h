#pragma once
// Rectangles with the empty marker; every operation accepts the empty rectangle.

#include "plat/types.h"
#include "vimbo/core/fixed_types.h"

namespace vimbo {

FixedRect RectEmpty();
inline bool RectIsEmpty(const FixedRect& r) { return r.xmin == kRectEmpty; }
void RectSetEmpty(FixedRect& r);
FixedRect RectFromCorners(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
FixedRect RectFromPoint(FixedPoint p);
FixedRect RectAddPoint(const FixedRect& r, FixedPoint p);
FixedRect RectUnion(const FixedRect& a, const FixedRect& b);
// Empty when either is empty or they do not meet; rectangles sharing an edge give a degenerate one.
FixedRect RectIntersect(const FixedRect& a, const FixedRect& b);
// Shrinks by n on every side (a negative n enlarges); empty when inverted.
FixedRect RectInset(const FixedRect& r, int32_t n);
// Closed intervals: touching edges overlap.
bool RectsOverlap(const FixedRect& a, const FixedRect& b);
// 0 (xmin, ymax), 1 (xmax, ymax), 2 (xmax, ymin), 3 (xmin, ymin).
FixedPoint RectCorner(const FixedRect& r, int i);
FixedRect RectFromRECT(const plat::RECT& r);
plat::RECT RectToRECT(const FixedRect& r, bool upright);
// (xmax - xmin) * (ymax - ymin); 0 for the empty rectangle.
int64_t RectArea(const FixedRect& r);

}  // namespace vimbo
