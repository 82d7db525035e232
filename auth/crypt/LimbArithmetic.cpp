/*
 * Does the carry-level work of big-number arithmetic on caller-supplied limb arrays, widening to
 * 64 bits so that carries and borrows stay visible. The large multiply sizes one scratch buffer up
 * front, then recurses through it, falling back to schoolbook for short operands. The partial
 * products are then added into the result at their limb offsets.
 */
#include "crypt/LimbArithmetic.h"

#include <algorithm>
#include <cstring>

namespace ZEVCryptMini::limbs {

std::size_t normalizedLength(const Limb* a, std::size_t n) {
  while (n > 0 && a[n - 1] == 0) --n;
  return n;
}

int compare(const Limb* a, std::size_t na, const Limb* b, std::size_t nb) {
  // Length decides first, so a leading zero limb would make a number count as larger than it is.
  if (na != nb) return na < nb ? -1 : 1;
  for (std::size_t i = na; i-- > 0;) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

Limb add(Limb* r, const Limb* a, std::size_t na, const Limb* b, std::size_t nb) {
  uint64_t carry = 0;
  std::size_t i = 0;
  for (; i < nb; ++i) {
    carry += uint64_t(a[i]) + b[i];
    r[i] = Limb(carry);
    carry >>= 32;
  }
  for (; i < na; ++i) {
    carry += a[i];
    r[i] = Limb(carry);
    carry >>= 32;
  }
  return Limb(carry);
}

Limb subtract(Limb* r, const Limb* a, std::size_t na, const Limb* b, std::size_t nb) {
  uint64_t borrow = 0;
  std::size_t i = 0;
  for (; i < nb; ++i) {
    uint64_t d = uint64_t(a[i]) - b[i] - borrow;
    r[i] = Limb(d);
    // A negative difference wraps, which sets bit 32: 0 - 1 stores 0xFFFFFFFF and borrows 1.
    borrow = (d >> 32) & 1;
  }
  for (; i < na; ++i) {
    uint64_t d = uint64_t(a[i]) - borrow;
    r[i] = Limb(d);
    borrow = (d >> 32) & 1;
  }
  return Limb(borrow);
}

void multiplySchoolbook(Limb* r, const Limb* a, std::size_t na, const Limb* b, std::size_t nb) {
  std::fill(r, r + na + nb, 0);
  for (std::size_t i = 0; i < nb; ++i) {
    uint64_t carry = 0;
    const uint64_t bi = b[i];
    for (std::size_t j = 0; j < na; ++j) {
      // Cannot overflow: (2^32 - 1)^2 plus two limbs of at most 2^32 - 1 is exactly 2^64 - 1.
      carry += uint64_t(a[j]) * bi + r[i + j];
      r[i + j] = Limb(carry);
      carry >>= 32;
    }
    r[i + na] = Limb(carry);
  }
}

namespace {

// Adds x into r[offset..rn), carrying upwards; the sum is known to fit.
void addAt(Limb* r, std::size_t rn, std::size_t offset, const Limb* x, std::size_t xn) {
  // A product's buffer can reach past the end of r, but only with zero limbs. For 17 by 10 limbs,
  // z1 has 20 limbs at offset 9, while r has 27.
  xn = normalizedLength(x, xn);
  uint64_t carry = 0;
  std::size_t i = 0;
  for (; i < xn && offset + i < rn; ++i) {
    carry += uint64_t(r[offset + i]) + x[i];
    r[offset + i] = Limb(carry);
    carry >>= 32;
  }
  for (std::size_t j = offset + i; carry != 0 && j < rn; ++j) {
    carry += r[j];
    r[j] = Limb(carry);
    carry >>= 32;
  }
}

// Scratch limbs a Karatsuba product of these lengths needs below it.
std::size_t scratchNeed(std::size_t na, std::size_t nb) {
  if (na < nb) std::swap(na, nb);
  if (nb == 0 || na <= kKaratsubaThreshold) return 0;
  const std::size_t h = (na + 1) / 2, na1 = na - h;
  if (nb > h) {
    const std::size_t nb1 = nb - h;
    const std::size_t local = 2 * h + (na1 + nb1) + 2 * (h + 1) + (2 * h + 2);
    return local + std::max({scratchNeed(h, h), scratchNeed(na1, nb1), scratchNeed(h + 1, h + 1)});
  }
  return (h + nb) + (na1 + nb) + std::max(scratchNeed(h, nb), scratchNeed(na1, nb));
}

// r = a * b using `scratch` (scratchNeed limbs) for the partial products.
void karatsuba(Limb* r, const Limb* a, std::size_t na, const Limb* b, std::size_t nb, Limb* scratch) {
  if (na < nb) {
    std::swap(a, b);
    std::swap(na, nb);
  }
  if (nb == 0) {
    std::fill(r, r + na, 0);
    return;
  }
  if (na <= kKaratsubaThreshold) {
    multiplySchoolbook(r, a, na, b, nb);
    return;
  }
  // Split the longer operand; the low half takes the extra limb of an odd length.
  const std::size_t h = (na + 1) / 2;
  const Limb* a0 = a;
  const Limb* a1 = a + h;
  const std::size_t na1 = na - h;
  const std::size_t rn = na + nb;
  // addAt accumulates, so r has to start at zero.
  std::fill(r, r + rn, 0);

  if (nb > h) {
    // Three half-size products: a0*b0, a1*b1 and (a0+a1)*(b0+b1).
    const Limb* b0 = b;
    const Limb* b1 = b + h;
    const std::size_t nb1 = nb - h;
    Limb* z0 = scratch;
    Limb* z2 = z0 + 2 * h;
    Limb* sa = z2 + (na1 + nb1);
    Limb* sb = sa + (h + 1);
    Limb* z1 = sb + (h + 1);
    Limb* below = z1 + (2 * h + 2);
    karatsuba(z0, a0, h, b0, h, below);
    karatsuba(z2, a1, na1, b1, nb1, below);
    // The sum of two halves can carry out, hence the extra limb in sa and sb.
    sa[h] = add(sa, a0, h, a1, na1);
    sb[h] = add(sb, b0, h, b1, nb1);
    karatsuba(z1, sa, h + 1, sb, h + 1, below);
    // Taking z0 and z2 from (a0+a1)*(b0+b1) leaves a0*b1 + a1*b0, which is not negative, so the
    // borrows can be ignored.
    subtract(z1, z1, 2 * h + 2, z0, 2 * h);
    subtract(z1, z1, 2 * h + 2, z2, na1 + nb1);
    addAt(r, rn, 0, z0, 2 * h);
    addAt(r, rn, h, z1, 2 * h + 2);
    addAt(r, rn, 2 * h, z2, na1 + nb1);
  } else {
    // The shorter operand fits in one half: two products with the halves.
    Limb* p0 = scratch;
    Limb* p1 = p0 + (h + nb);
    Limb* below = p1 + (na1 + nb);
    karatsuba(p0, a0, h, b, nb, below);
    karatsuba(p1, a1, na1, b, nb, below);
    addAt(r, rn, 0, p0, h + nb);
    addAt(r, rn, h, p1, na1 + nb);
  }
}

}  // namespace

void multiplyKaratsuba(Limb* r, const Limb* a, std::size_t na, const Limb* b, std::size_t nb) {
  LimbBuffer scratch(scratchNeed(na, nb));
  karatsuba(r, a, na, b, nb, scratch.data());
}

std::size_t shiftRight(Limb* r, const Limb* a, std::size_t na, unsigned bits) {
  const std::size_t limbShift = bits / 32, bitShift = bits % 32;
  if (limbShift >= na) return 0;
  const std::size_t n = na - limbShift;
  for (std::size_t i = 0; i < n; ++i) {
    const uint64_t lo = a[i + limbShift];
    // Pairing each limb with the next one avoids a shift by 32 when bitShift is 0. Reads stay at
    // or above the limb being written, which lets r alias a.
    const uint64_t hi = i + limbShift + 1 < na ? a[i + limbShift + 1] : 0;
    r[i] = Limb(((hi << 32) | lo) >> bitShift);
  }
  return normalizedLength(r, n);
}

}  // namespace ZEVCryptMini::limbs
