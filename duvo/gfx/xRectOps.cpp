/*
 * Rectangle arithmetic for placing, centring and merging areas. Sums are made in int and narrowed
 * to 16 bits by RectSet, so the resulting edges must fit that range. Halving is done by right
 * shifts, which round towards minus infinity.
 */
#include "duvo/gfx/xRectOps.h"

#include <algorithm>

const xRect xEmptyRect{};

void RectMoveToOrigin(xRect* r) { RectSet(r, 0, 0, r->right - r->left, r->bottom - r->top); }

void RectInset(xRect* r, int dx, int dy) { RectSet(r, r->left + dx, r->top + dy, r->right - dx, r->bottom - dy); }

void RectNormalize(xRect* r) {
  if (r->left > r->right) std::swap(r->left, r->right);
  if (r->top > r->bottom) std::swap(r->top, r->bottom);
}

bool RectWithin(const xRect& inner, const xRect& outer) {
  return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top && inner.bottom <= outer.bottom;
}

int RectHalfHeight(const xRect& r) { return (r.bottom - r.top) >> 1; }
int RectCentreX(const xRect& r) { return (r.left + r.right) >> 1; }
int RectCentreY(const xRect& r) { return (r.top + r.bottom) >> 1; }

void RectUnion(const xRect& a, const xRect& b, xRect* out) {
  if (a.IsEmpty()) {
    *out = b;
  } else if (b.IsEmpty()) {
    *out = a;
  } else {
    RectSet(out, std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom));
  }
}

bool RectUnionWith(xRect* r, const xRect& with) {
  // r can be both operand and result because RectSet receives all four edges by value before the
  // rectangle is written.
  RectUnion(*r, with, r);
  return r->IsEmpty();
}

void RectCentreIn(xRect* r, const xRect& in) {
  int w = r->right - r->left, h = r->bottom - r->top;
  int left = (in.left + in.right - w) >> 1, top = (in.top + in.bottom - h) >> 1;
  RectSet(r, left, top, left + w, top + h);
}

void RectCentreOn(xRect* r, xPoint p) {
  // Negating before the shift rounds the half up: edges 0 and 5 give -5 >> 1 = -3 here, while the
  // vertical line takes 5 >> 1 = 2.
  int dx = p.x + ((-(r->left + r->right)) >> 1);
  int dy = p.y - ((r->top + r->bottom) >> 1);
  RectOffset(r, dx, dy);
}
