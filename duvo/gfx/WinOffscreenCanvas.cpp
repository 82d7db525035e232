/*
 * Copies, scales and mirrors 8-bit pixels between memory canvases in software, one span routine
 * call per destination row. Blit handles a whole rectangle, while BeginScaledRows stores the
 * geometry in an xScaledRowState and DrawScaledRow then uses it for an image that arrives row by
 * row. Both paths clip first, moving source and destination edges together while the scale stays
 * that of the unclipped sizes. Both then walk the source rows with an integer accumulator instead
 * of a division per row.
 */
#include "duvo/gfx/WinOffscreenCanvas.h"

#include <algorithm>

#include "duvo/gfx/BlitSpans.h"
#include "duvo/gfx/NearestColor.h"
#include "duvo/gfx/WinScreenCanvas.h"
#include "duvo/gfx/xRectOps.h"

namespace {

// Moves the edges of `moved` that lie outside `limit` onto it, and the
// matching edges of `other` by the clipped amount scaled by otherSize /
// movedSize (unclipped sizes, truncating). A mirrored axis moves the opposite
// edge of `other`. False when nothing is left.
bool clipPair(xRect& moved, xRect& other, const xRect& limit, int movedW, int movedH, int otherW, int otherH,
              int flags) {
  if (RectWithin(moved, limit)) return true;
  if (!RectsIntersect(moved, limit)) return false;
  const bool mirrorX = flags & kMirrorHorizontal, mirrorY = flags & kMirrorVertical;
  // The product is formed in 64 bits so that it cannot overflow before the division.
  auto scaled = [](int amount, int to, int from) { return static_cast<int>(static_cast<int64_t>(amount) * to / from); };
  int left = other.left, right = other.right, top = other.top, bottom = other.bottom;
  // If `moved` is 40 wide and starts 10 pixels left of the limit, and `other` is 20 wide, d is 10
  // * 20 / 40 = 5. The left edge of `other` then moves right by 5, or its right edge moves left by
  // 5 when mirrored.
  if (moved.left < limit.left) {
    int d = scaled(limit.left - moved.left, otherW, movedW);
    moved.left = limit.left;
    (mirrorX ? right : left) += mirrorX ? -d : d;
  }
  if (moved.right > limit.right) {
    int d = scaled(moved.right - limit.right, otherW, movedW);
    moved.right = limit.right;
    (mirrorX ? left : right) += mirrorX ? d : -d;
  }
  if (moved.top < limit.top) {
    int d = scaled(limit.top - moved.top, otherH, movedH);
    moved.top = limit.top;
    (mirrorY ? bottom : top) += mirrorY ? -d : d;
  }
  if (moved.bottom > limit.bottom) {
    int d = scaled(moved.bottom - limit.bottom, otherH, movedH);
    moved.bottom = limit.bottom;
    (mirrorY ? top : bottom) += mirrorY ? d : -d;
  }
  RectSet(&other, left, top, right, bottom);
  return !other.IsEmpty() && !moved.IsEmpty();
}

// Only the widths decide the span kind; height scaling comes from how the callers step through the
// rows.
int scaleKindOf(int dw, int sw) { return dw < sw ? kSpanShrink : (dw > sw ? kSpanStretch : kSpanPlain); }

// Shortens a span until it reads no further than `available` source pixels.
int fitSpan(int scaleKind, int len, int dw, int sw, int64_t available) {
  if (available <= 0) return 0;
  while (len > 0 && xSpanSourceExtent(scaleKind, len, dw, sw) > available) --len;
  return len;
}

}  // namespace

void WinOffscreenCanvas::Blit(const xRect* dstRect, WinOffscreenCanvas* src, const xRect* srcRect, const xRect* clip,
                              uint8_t colour, int flags, const uint8_t* table, int mode) {
  if (!src || !src->IsCreated() || !IsCreated() || srcRect->IsEmpty() || dstRect->IsEmpty()) return;
  if (mode != kBlitModeMask && mode != kBlitModeTransparent && !(mode == kBlitModeBlend && table)) return;
  xRect P = *srcRect, Q = *dstRect;
  const int sw = RectW(P), sh = RectH(P), dw = RectW(Q), dh = RectH(Q);
  xRect S = src->Bounds();
  if (clip && !RectIntersect(S, *clip, &S)) return;
  if (!clipPair(P, Q, S, sw, sh, dw, dh, flags)) return;
  // The first pass may have shrunk both rectangles, but the original sizes are passed again so
  // that the scale ratio does not change.
  if (!clipPair(Q, P, bounds_, dw, dh, sw, sh, flags)) return;
  // Rounding of the clipped edges must never make a span or a row read
  // outside the source surface.
  const xRect& sb = src->Bounds();
  if (!RectWithin(P, sb) && !RectIntersectWith(&P, sb)) return;

  const int scale = scaleKindOf(dw, sw);
  // The three parts add up to one routine number. Transparent (12), shrinking (1) and mirrored (3)
  // give 16. Each mode thus covers six numbers, which is why the modes lie 6 apart.
  const int kind = mode + scale + ((flags & kMirrorHorizontal) ? kSpanMirrored : 0);
  SpanArgs a;
  a.dw = dw;
  a.sw = sw;
  a.step = dw ? sw / dw : 0;
  a.rem = dw ? sw % dw : 0;
  a.colour = colour;
  a.table = table;
  a.len = fitSpan(scale, RectW(Q), dw, sw, sb.right - P.left);
  if (a.len <= 0) return;
  const SpanRoutine span = xSpanRoutine(kind);
  // A mirrored span starts at the last destination pixel, while its source still starts at P.left.
  const int x = (flags & kMirrorHorizontal) ? Q.right - 1 : Q.left;

  int rows = RectH(Q);
  // Source row of destination row r: P.top + floor(r * sh / dh).
  while (rows > 0 && P.top + static_cast<int64_t>(rows - 1) * sh / dh >= sb.bottom) --rows;
  const bool mirrorY = flags & kMirrorVertical;
  int dstRow = mirrorY ? Q.bottom - 1 : Q.top;
  const int dstStep = mirrorY ? -1 : 1;
  int srcRow = P.top;
  const int vstep = sh / dh, vrem = sh % dh;
  // The accumulator yields floor(r * sh / dh) without dividing. For sh 2 and dh 5, vstep is 0 and
  // vrem is 2, so acc goes 5, 3, 1, then -1, which wraps to 4 and advances the source. Destination
  // rows 0 to 4 read source rows 0, 0, 0, 1, 1.
  int acc = dh;
  for (int r = 0; r < rows; ++r) {
    a.dst = Row(dstRow) + x;
    a.src = src->Row(srcRow) + P.left;
    span(a);
    dstRow += dstStep;
    acc -= vrem;
    if (acc <= 0) {
      acc += dh;
      srcRow += vstep + 1;
    } else {
      srcRow += vstep;
    }
  }
}

void WinOffscreenCanvas::TransparentBlit(const xRect* dstRect, WinOffscreenCanvas* src, const xRect* srcRect,
                                         const xRect* clip, int flags) {
  Blit(dstRect, src, srcRect, clip, 0, flags, nullptr, kBlitModeTransparent);
}

int16_t WinOffscreenCanvas::BeginScaledRows(const xRect* dstRect, const xRect* clip, int16_t srcWidth,
                                            int16_t srcHeight, int flags, const uint8_t* rowBuffer,
                                            xScaledRowState* st) {
  if (!IsCreated() || srcWidth < 1 || srcHeight < 1 || dstRect->IsEmpty() || !rowBuffer) return 0;
  xRect P(0, 0, srcWidth, srcHeight), Q = *dstRect;
  xRect V = bounds_;
  if (clip && !RectIntersect(V, *clip, &V)) return 0;
  if (V.IsEmpty()) return 0;
  const int dw = RectW(Q), dh = RectH(Q);
  // Only the destination is clipped against a limit here; the visible part of the source follows
  // from it.
  if (!clipPair(Q, P, V, dw, dh, srcWidth, srcHeight, flags)) return 0;
  if (!RectWithin(P, xRect(0, 0, srcWidth, srcHeight)) && !RectIntersectWith(&P, xRect(0, 0, srcWidth, srcHeight)))
    return 0;
  const int scale = scaleKindOf(dw, srcWidth);
  *st = xScaledRowState{};
  st->dw = dw;
  st->dh = dh;
  st->kind = scale + ((flags & kMirrorHorizontal) ? kSpanMirrored : 0);
  st->step = srcWidth / dw;
  st->rem = srcWidth % dw;
  st->sw = srcWidth;
  st->len = fitSpan(scale, RectW(Q), dw, srcWidth, srcWidth - P.left);
  // The state was reset above, so rowsLeft is still 0 on this return and DrawScaledRow would
  // answer -1 without drawing.
  if (st->len <= 0) return 0;
  st->rowsLeft = RectH(Q);
  st->vstep = srcHeight / dh;
  st->vrem = srcHeight % dh;
  st->acc = dh;
  st->direction = (flags & kMirrorVertical) ? -1 : 1;
  st->x = (flags & kMirrorHorizontal) ? Q.right - 1 : Q.left;
  st->row = (flags & kMirrorVertical) ? Q.bottom - 1 : Q.top;
  // The state points into the caller's buffer, so each new source row has to be written to that
  // same buffer, which must live until drawing ends.
  st->src = rowBuffer + P.left;
  // Adding 1 keeps 0 free for "nothing visible". When three source rows are clipped off the top,
  // the result is 4.
  return static_cast<int16_t>(P.top + 1);
}

// One source row may fill several destination rows. Stretching 2 rows to 5, the first call draws
// three rows and returns 1, the second draws two and returns 1, and the third returns -1.
int16_t WinOffscreenCanvas::DrawScaledRow(xScaledRowState* st) {
  const SpanRoutine span = xSpanRoutine(kBlitModeTransparent + st->kind);
  // Colour and table are not filled in, as the transparent mode needs neither; TransparentBlit
  // passes 0 and null for them.
  SpanArgs a;
  a.dw = st->dw;
  a.sw = st->sw;
  a.step = st->step;
  a.rem = st->rem;
  a.len = st->len;
  a.src = st->src;
  for (;;) {
    // Clipping can end a stretched run midway, so -1 can also come from a call that has already
    // drawn rows.
    if (st->rowsLeft <= 0) return -1;
    --st->rowsLeft;
    a.dst = Row(st->row) + st->x;
    span(a);
    st->row += st->direction;
    st->acc -= st->vrem;
    if (st->acc <= 0) {
      st->acc += st->dh;
      return static_cast<int16_t>(st->vstep + 1);
    }
    if (st->vstep != 0) return static_cast<int16_t>(st->vstep);
  }
}

uint8_t WinOffscreenCanvas::NearestColor(const xColor& color) const {
  const WinScreenCanvas* palette = PaletteCanvas();
  return palette ? xNearestPaletteIndex(palette->PaletteTable(), color) : 0;
}
