/*
 * Builds the matrix in three steps: a scale for each axis from the two rectangles, one common
 * scale unless the mode is exact fit, then a translation that pins an anchor point of the source
 * to the same point of the destination.
 */
#include "vimbo/core/view_transform.h"

#include <algorithm>

#include "vimbo/core/fixed_rect.h"
#include "vimbo/core/fixed_scalar.h"
#include "vimbo/core/movie_player.h"

namespace vimbo {
namespace {

// The floor of 16 keeps the divisor above zero for empty rectangles; the 64-bit difference cannot
// overflow.
int32_t Span(int32_t lo, int32_t hi) {
  int64_t s = static_cast<int64_t>(hi) - lo;
  return static_cast<int32_t>(std::clamp<int64_t>(s, 16, INT32_MAX));
}

int32_t Centre(int32_t lo, int32_t hi) { return static_cast<int32_t>((static_cast<int64_t>(lo) + hi) >> 1); }

}  // namespace

FixedMatrix ComputeViewMatrix(const FixedRect& source, const FixedRect& destinationPixels, bool highQuality, int scaleMode) {
  FixedRect src = RectIsEmpty(source) ? FixedRect{0, 0, 0, 0} : source;
  FixedRect dst = RectIsEmpty(destinationPixels) ? FixedRect{0, 0, 0, 0} : destinationPixels;
  if (highQuality) dst = {WrapMul(dst.xmin, 4), WrapMul(dst.xmax, 4), WrapMul(dst.ymin, 4), WrapMul(dst.ymax, 4)};
  Fixed sx = FixedDiv(Span(dst.xmin, dst.xmax), Span(src.xmin, src.xmax));
  Fixed sy = FixedDiv(Span(dst.ymin, dst.ymax), Span(src.ymin, src.ymax));
  switch (scaleMode & 0x0F) {
    // A 4000 by 2000 source on 100 by 100 gives 0.025 and 0.05; the smaller wins. Centred, ty is
    // 50 - 1000 * 0.025 = 25, a band above the picture.
    case kScaleShowAll: sx = sy = std::min(sx, sy); break;
    case kScaleNoBorder: sx = sy = std::max(sx, sy); break;
    case kScaleExactFit: break;
    default: sx = sy = highQuality ? 13107 : 3276; break;
  }
  int32_t srcX, dstX, srcY, dstY;
  // Left wins when both left and right are set, as top does over bottom.
  if (scaleMode & kAlignLeft) {
    srcX = src.xmin;
    dstX = dst.xmin;
  } else if (scaleMode & kAlignRight) {
    srcX = src.xmax;
    dstX = dst.xmax;
  } else {
    srcX = Centre(src.xmin, src.xmax);
    dstX = Centre(dst.xmin, dst.xmax);
  }
  if (scaleMode & kAlignTop) {
    srcY = src.ymin;
    dstY = dst.ymin;
  } else if (scaleMode & kAlignBottom) {
    srcY = src.ymax;
    dstY = dst.ymax;
  } else {
    srcY = Centre(src.ymin, src.ymax);
    dstY = Centre(dst.ymin, dst.ymax);
  }
  FixedMatrix m;
  m.a = sx;
  m.d = sy;
  m.b = m.c = 0;
  m.tx = WrapSub(dstX, FixedMul(srcX, sx));
  m.ty = WrapSub(dstY, FixedMul(srcY, sy));
  return m;
}

}  // namespace vimbo
