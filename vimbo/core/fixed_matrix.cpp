/*
 * Applies, combines and inverts affine matrices with 16.16 linear parts and wrapping sums. A point
 * maps to x' = a*x + c*y + tx and y' = b*x + d*y + ty, and the other functions here follow that
 * layout. Vectors take the linear part only, which inversion uses to derive its translation.
 */
#include "vimbo/core/fixed_matrix.h"

#include <algorithm>
#include <cstdlib>

#include "vimbo/core/fixed_point.h"
#include "vimbo/core/fixed_rect.h"
#include "vimbo/core/fixed_scalar.h"

namespace vimbo {

FixedMatrix MatrixIdentity() { return FixedMatrix{}; }
FixedMatrix MatrixScale(Fixed sx, Fixed sy) { return {sx, 0, 0, sy, 0, 0}; }

FixedPoint MatrixTransformVector(const FixedMatrix& m, FixedPoint v) {
  int32_t x = FixedMul(m.a, v.x);
  if (m.c) x = WrapAdd(x, FixedMul(m.c, v.y));
  int32_t y = FixedMul(m.d, v.y);
  if (m.b) y = WrapAdd(y, FixedMul(m.b, v.x));
  return {x, y};
}

FixedPoint MatrixTransformPoint(const FixedMatrix& m, FixedPoint p) {
  FixedPoint v = MatrixTransformVector(m, p);
  return {WrapAdd(v.x, m.tx), WrapAdd(v.y, m.ty)};
}

// All four corners are needed because rotation or skew can make any of them the extreme one.
FixedRect MatrixTransformRect(const FixedMatrix& m, const FixedRect& r) {
  if (RectIsEmpty(r)) return r;
  FixedRect out = RectFromPoint(MatrixTransformPoint(m, RectCorner(r, 0)));
  for (int i = 1; i < 4; ++i) out = RectAddPoint(out, MatrixTransformPoint(m, RectCorner(r, i)));
  return out;
}

FixedMatrix MatrixConcat(const FixedMatrix& m, const FixedMatrix& n) {
  FixedMatrix r;
  // Without rotation or skew the cross terms are zero, so this shorter path suffices. Scale 2 with
  // tx 10, followed by scale 3 with tx 5, gives scale 6 and tx 35.
  if (m.b == 0 && m.c == 0 && n.b == 0 && n.c == 0) {
    r.a = FixedMul(m.a, n.a);
    r.b = 0;
    r.c = 0;
    r.d = FixedMul(m.d, n.d);
    r.tx = WrapAdd(FixedMul(m.tx, n.a), n.tx);
    r.ty = WrapAdd(FixedMul(m.ty, n.d), n.ty);
    return r;
  }
  r.a = WrapAdd(FixedMul(m.a, n.a), FixedMul(m.b, n.c));
  r.b = WrapAdd(FixedMul(m.a, n.b), FixedMul(m.b, n.d));
  r.c = WrapAdd(FixedMul(m.c, n.a), FixedMul(m.d, n.c));
  r.d = WrapAdd(FixedMul(m.d, n.d), FixedMul(m.c, n.b));
  r.tx = WrapAdd(WrapAdd(FixedMul(m.tx, n.a), FixedMul(m.ty, n.c)), n.tx);
  r.ty = WrapAdd(WrapAdd(FixedMul(m.ty, n.d), FixedMul(m.tx, n.b)), n.ty);
  return r;
}

FixedMatrix MatrixInvert(const FixedMatrix& m) {
  // An all-zero linear part has no inverse; catch it before the diagonal case
  // below, which would divide by zero and saturate instead of giving the identity.
  if (m.a == 0 && m.b == 0 && m.c == 0 && m.d == 0) return MatrixIdentity();
  FixedMatrix r;
  if (m.b == 0 && m.c == 0) {
    r.a = FixedDiv(kFixedOne, m.a);
    r.d = FixedDiv(kFixedOne, m.d);
    r.b = r.c = 0;
    r.tx = WrapNeg(FixedMul(r.a, m.tx));
    r.ty = WrapNeg(FixedMul(r.d, m.ty));
    return r;
  }
  // The OR of the magnitudes has the same top bit as the largest entry. The loops count the shift
  // s that brings this bit to at least bit 29, and s then sets how far the products are scaled
  // down so that the determinant keeps its precision within 32 bits.
  uint32_t u = static_cast<uint32_t>(WrapAbs(m.a)) | static_cast<uint32_t>(WrapAbs(m.b)) |
               static_cast<uint32_t>(WrapAbs(m.c)) | static_cast<uint32_t>(WrapAbs(m.d));
  int s = 0;
  while (u < (1u << 24)) {
    u <<= 6;
    s += 6;
  }
  while (u < (1u << 29)) {
    u <<= 1;
    s += 1;
  }
  int g = 32 - 2 * s;
  int32_t h;
  if (g > 0) {
    // g reaches 32 when the entries are large; FixedMulShift works in 64 bits for that.
    h = WrapSub(FixedMulShift(m.a, m.d, g), FixedMulShift(m.b, m.c, g));
  } else {
    // Here s is at least 16, so the entries are below 2^14 and their products fit in 32 bits
    // unshifted.
    h = WrapSub(WrapMul(m.a, m.d), WrapMul(m.b, m.c));
    g = 0;
  }
  if (h == 0) return MatrixIdentity();
  // The determinant carries 32 fraction bits less g, so the entries are shifted by 16 - g before
  // FixedDiv adds its own 16. For a quarter turn (b = 65536, c = -65536), s is 13, g is 6, h is
  // 2^26 and l is 10, which gives b = -65536 and c = 65536.
  int l = 16 - g;
  auto sh = [l](int32_t v) -> int32_t {
    return l >= 0 ? static_cast<int32_t>(static_cast<uint32_t>(v) << l) : (v >> -l);
  };
  r.a = FixedDiv(sh(m.d), h);
  r.b = WrapNeg(FixedDiv(sh(m.b), h));
  r.c = WrapNeg(FixedDiv(sh(m.c), h));
  r.d = FixedDiv(sh(m.a), h);
  r.tx = r.ty = 0;
  FixedPoint t = MatrixTransformVector(r, {m.tx, m.ty});
  r.tx = WrapNeg(t.x);
  r.ty = WrapNeg(t.y);
  return r;
}

int32_t MatrixScaleWidth(const FixedMatrix& m, int32_t w) {
  // The vector (w, w) is longer than w by the square root of 2, and 46341/65536 takes that factor
  // out again: under the identity, 20000 becomes about 28284 and then about 20000.
  int32_t result = FixedMul(46341, VectorLength(MatrixTransformVector(m, {w, w})));
  if (w > 0 && result <= 0) result = 1;
  return result;
}

bool MatrixNearlyEqual(const FixedMatrix& m, const FixedMatrix& n, int32_t tolerance) {
  auto near = [tolerance](int32_t x, int32_t y) { return std::llabs(static_cast<int64_t>(x) - y) <= tolerance; };
  return near(m.a, n.a) && near(m.b, n.b) && near(m.c, n.c) && near(m.d, n.d) && near(m.tx, n.tx) && near(m.ty, n.ty);
}

// The limit of 16 is 1/4096 in 16.16.
bool MatrixIsUpright(const FixedMatrix& m) {
  return std::llabs(m.b) <= 16 && std::llabs(m.c) <= 16 && m.a > 0 && m.d > 0;
}

}  // namespace vimbo
