#pragma once
// The rectangle operations of the drawing layer on xRect and xPoint. All
// arithmetic is done in int and stored back as 16-bit fields.

#include "duvo/core/xPoint.h"
#include "duvo/core/xRect.h"

// Width and height in int: a rectangle from resource data may span more than
// 16 bits, where xRect's own Width() and Height() would wrap.
inline int RectW(const xRect& r) { return static_cast<int>(r.right) - r.left; }
inline int RectH(const xRect& r) { return static_cast<int>(r.bottom) - r.top; }

// The one all-zero rectangle, handed out where an operation has no area.
extern const xRect xEmptyRect;

// The small ones are here, inline: the scene's bookkeeping calls them for
// every part of every record each frame.
inline void RectSet(xRect* r, int left, int top, int right, int bottom) {
  *r = xRect(static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
             static_cast<int16_t>(bottom));
}
inline void RectOffset(xRect* r, int dx, int dy) {
  RectSet(r, r->left + dx, r->top + dy, r->right + dx, r->bottom + dy);
}
inline void RectOffset(xRect* r, xPoint by) { RectOffset(r, by.x, by.y); }
// right -= left, bottom -= top, left = top = 0.
void RectMoveToOrigin(xRect* r);
void RectInset(xRect* r, int dx, int dy);
// Swaps left/right and top/bottom where they are reversed.
void RectNormalize(xRect* r);
// `inner` lies inside `outer` (edges on the border count as inside).
bool RectWithin(const xRect& inner, const xRect& outer);
// a.left < b.right and b.left < a.right and the same vertically.
inline bool RectsIntersect(const xRect& a, const xRect& b) {
  return b.left < a.right && a.left < b.right && b.top < a.bottom && a.top < b.bottom;
}
int RectHalfHeight(const xRect& r);
int RectCentreX(const xRect& r);
int RectCentreY(const xRect& r);
// An empty operand gives the other one; else the smallest rectangle holding both.
void RectUnion(const xRect& a, const xRect& b, xRect* out);
// In place; returns whether the result is empty.
bool RectUnionWith(xRect* r, const xRect& with);
// An empty operand is copied to out and gives false; else out := the overlap
// and the result says whether it is non-empty.
inline bool RectIntersect(const xRect& a, const xRect& b, xRect* out) {
  if (a.IsEmpty()) {
    *out = a;
    return false;
  }
  if (b.IsEmpty()) {
    *out = b;
    return false;
  }
  RectSet(out, a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top, a.right < b.right ? a.right : b.right,
          a.bottom < b.bottom ? a.bottom : b.bottom);
  return !out->IsEmpty();
}
inline bool RectIntersectWith(xRect* r, const xRect& with) { return RectIntersect(*r, with, r); }
// Keeps the size; centres on `in` (halves by arithmetic shift).
void RectCentreIn(xRect* r, const xRect& in);
// Offsets so the centre lands on p: horizontally the half sum rounds up, vertically down.
void RectCentreOn(xRect* r, xPoint p);
// Width x height as a 64-bit area (0 for an empty rectangle).
inline int64_t RectArea(const xRect& r) { return r.IsEmpty() ? 0 : static_cast<int64_t>(RectW(r)) * RectH(r); }
