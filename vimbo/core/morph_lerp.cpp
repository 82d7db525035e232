/*
 * Blends rectangles, matrices and colours by passing each field or colour byte through Lerp.
 */
#include "vimbo/core/morph_lerp.h"

#include "vimbo/core/fixed_scalar.h"

namespace vimbo {

// From 10 to 20 at t = 0x8000, FixedMul gives 5 and the result is 15.
int32_t Lerp(int32_t a, int32_t b, Fixed t) { return WrapAdd(a, FixedMul(t, WrapSub(b, a))); }

FixedRect RectLerp(const FixedRect& a, const FixedRect& b, Fixed t) {
  return {Lerp(a.xmin, b.xmin, t), Lerp(a.xmax, b.xmax, t), Lerp(a.ymin, b.ymin, t), Lerp(a.ymax, b.ymax, t)};
}

FixedMatrix MatrixLerp(const FixedMatrix& a, const FixedMatrix& b, Fixed t) {
  return {Lerp(a.a, b.a, t), Lerp(a.b, b.b, t), Lerp(a.c, b.c, t), Lerp(a.d, b.d, t), Lerp(a.tx, b.tx, t), Lerp(a.ty, b.ty, t)};
}

SplitColor SplitColorLerp(const SplitColor& a, const SplitColor& b, Fixed t) {
  auto lerp16 = [t](uint16_t x, uint16_t y) { return static_cast<uint16_t>(Lerp(x, y, t)); };
  return {lerp16(a.blue, b.blue), lerp16(a.green, b.green), lerp16(a.red, b.red), lerp16(a.alpha, b.alpha)};
}

PackedColor PackedColorLerp(PackedColor a, PackedColor b, Fixed t) {
  // Without these limits an extrapolated byte would lose its high bits in the mask: 200 to 250 at
  // t = 2.0 gives 300, which is stored as 44.
  if (t <= 0) return a;
  if (t >= kFixedOne) return b;
  PackedColor out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    int32_t x = (a >> shift) & 0xFF, y = (b >> shift) & 0xFF;
    out |= (static_cast<uint32_t>(Lerp(x, y, t)) & 0xFF) << shift;
  }
  return out;
}

}  // namespace vimbo
