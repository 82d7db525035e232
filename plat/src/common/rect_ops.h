#pragma once
// Rectangle arithmetic shared by the window system, the display and the
// graphics seam. Rectangles are half-open: left..right-1, top..bottom-1.

#include <algorithm>

#include "plat/types.h"

namespace plat {

inline bool isEmptyRect(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// The overlap; an empty overlap keeps its left/top and has no size, so it
// never comes out inverted.
inline RECT intersectRects(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

// The smallest rectangle holding both (an empty operand counts as nothing).
inline RECT uniteRects(const RECT& a, const RECT& b) {
  if (isEmptyRect(a)) return b;
  if (isEmptyRect(b)) return a;
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

inline bool rectContains(const RECT& outer, const RECT& inner) {
  return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right && outer.bottom >= inner.bottom;
}

inline bool rectContainsPoint(const RECT& r, POINT p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

inline RECT offsetRectBy(const RECT& r, LONG dx, LONG dy) {
  return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

}  // namespace plat
