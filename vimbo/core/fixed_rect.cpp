/*
 * Builds, combines and measures rectangles whose edges are inclusive, so a single point is a
 * rectangle of zero area. A default-constructed rectangle is the empty one, and the combining
 * functions test for it first so that its stored values never enter a min or max.
 */
#include "vimbo/core/fixed_rect.h"

#include <algorithm>

namespace vimbo {

FixedRect RectEmpty() { return FixedRect{}; }
void RectSetEmpty(FixedRect& r) { r = FixedRect{}; }

FixedRect RectFromCorners(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return {std::min(x1, x2), std::max(x1, x2), std::min(y1, y2), std::max(y1, y2)};
}

FixedRect RectFromPoint(FixedPoint p) { return {p.x, p.x, p.y, p.y}; }

FixedRect RectAddPoint(const FixedRect& r, FixedPoint p) {
  if (RectIsEmpty(r)) return RectFromPoint(p);
  return {std::min(r.xmin, p.x), std::max(r.xmax, p.x), std::min(r.ymin, p.y), std::max(r.ymax, p.y)};
}

FixedRect RectUnion(const FixedRect& a, const FixedRect& b) {
  if (RectIsEmpty(a)) return b;
  if (RectIsEmpty(b)) return a;
  return {std::min(a.xmin, b.xmin), std::max(a.xmax, b.xmax), std::min(a.ymin, b.ymin), std::max(a.ymax, b.ymax)};
}

FixedRect RectIntersect(const FixedRect& a, const FixedRect& b) {
  if (RectIsEmpty(a) || RectIsEmpty(b)) return RectEmpty();
  FixedRect r{std::max(a.xmin, b.xmin), std::min(a.xmax, b.xmax), std::max(a.ymin, b.ymin), std::min(a.ymax, b.ymax)};
  // Rectangles that only touch keep a zero-width result: 0..10 and 10..20 meet in 10..10.
  if (r.xmax < r.xmin || r.ymax < r.ymin) return RectEmpty();
  return r;
}

// A negative n grows the rectangle. An inset of 5 turns 0..10 into 5..5, while 6 would cross the
// edges and gives the empty rectangle.
FixedRect RectInset(const FixedRect& r, int32_t n) {
  if (RectIsEmpty(r)) return r;
  FixedRect out{WrapAdd(r.xmin, n), WrapSub(r.xmax, n), WrapAdd(r.ymin, n), WrapSub(r.ymax, n)};
  if (out.xmax < out.xmin || out.ymax < out.ymin) return RectEmpty();
  return out;
}

bool RectsOverlap(const FixedRect& a, const FixedRect& b) {
  if (RectIsEmpty(a) || RectIsEmpty(b)) return false;
  return a.xmin <= b.xmax && b.xmin <= a.xmax && a.ymin <= b.ymax && b.ymin <= a.ymax;
}

// Corners follow one another around the outline, and the index wraps modulo 4.
FixedPoint RectCorner(const FixedRect& r, int i) {
  switch (i & 3) {
    case 0: return {r.xmin, r.ymax};
    case 1: return {r.xmax, r.ymax};
    case 2: return {r.xmax, r.ymin};
    default: return {r.xmin, r.ymin};
  }
}

// The corners are sorted, so it does not matter which of top and bottom is larger.
FixedRect RectFromRECT(const plat::RECT& r) { return RectFromCorners(r.left, r.top, r.right, r.bottom); }

// The flag decides which y edge becomes the top: ymin when upright, ymax otherwise. An empty
// rectangle gives a default RECT.
plat::RECT RectToRECT(const FixedRect& r, bool upright) {
  plat::RECT out;
  if (RectIsEmpty(r)) return out;
  out.left = r.xmin;
  out.right = r.xmax;
  out.top = upright ? r.ymin : r.ymax;
  out.bottom = upright ? r.ymax : r.ymin;
  return out;
}

int64_t RectArea(const FixedRect& r) {
  if (RectIsEmpty(r)) return 0;
  // Widened before subtracting, since the distance between two 32-bit edges may not fit in 32
  // bits.
  return (static_cast<int64_t>(r.xmax) - r.xmin) * (static_cast<int64_t>(r.ymax) - r.ymin);
}

}  // namespace vimbo
