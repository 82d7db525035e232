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

void RectSet(xRect* r, int left, int top, int right, int bottom);
void RectOffset(xRect* r, int dx, int dy);
void RectOffset(xRect* r, xPoint by);
// right -= left, bottom -= top, left = top = 0.
void RectMoveToOrigin(xRect* r);
void RectInset(xRect* r, int dx, int dy);
// Swaps left/right and top/bottom where they are reversed.
void RectNormalize(xRect* r);
// `inner` lies inside `outer` (edges on the border count as inside).
bool RectWithin(const xRect& inner, const xRect& outer);
// a.left < b.right and b.left < a.right and the same vertically.
bool RectsIntersect(const xRect& a, const xRect& b);
int RectHalfHeight(const xRect& r);
int RectCentreX(const xRect& r);
int RectCentreY(const xRect& r);
// An empty operand gives the other one; else the smallest rectangle holding both.
void RectUnion(const xRect& a, const xRect& b, xRect* out);
// In place; returns whether the result is empty.
bool RectUnionWith(xRect* r, const xRect& with);
// An empty operand is copied to out and gives false; else out := the overlap
// and the result says whether it is non-empty.
bool RectIntersect(const xRect& a, const xRect& b, xRect* out);
bool RectIntersectWith(xRect* r, const xRect& with);
// Keeps the size; centres on `in` (halves by arithmetic shift).
void RectCentreIn(xRect* r, const xRect& in);
// Offsets so the centre lands on p: horizontally the half sum rounds up, vertically down.
void RectCentreOn(xRect* r, xPoint p);
// Width x height as a 64-bit area (0 for an empty rectangle).
int64_t RectArea(const xRect& r);
