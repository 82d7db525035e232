#pragma once
// Routines on arrays of 32-bit limbs, least significant limb first. Internal
// to BigInteger; lengths are counts of limbs and outputs never alias inputs
// unless a routine says so.
// CT: the schoolbook and Karatsuba multiplies run in time that depends only
// on the lengths; compare, add and subtract depend on the lengths and, for
// compare, on where the operands first differ.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "crypt/SecureWipe.h"

namespace ZEVCryptMini::limbs {

using Limb = uint32_t;

// Scratch limbs; wiped when freed, as they often hold secrets.
using LimbBuffer = std::vector<Limb, WipingAllocator<Limb>>;

// The Karatsuba multiply falls back to schoolbook at or below this many limbs.
inline constexpr std::size_t kKaratsubaThreshold = 16;

// Length of a without its leading zero limbs.
std::size_t normalizedLength(const Limb* a, std::size_t n);

// Three-way compare of two normalized magnitudes.
int compare(const Limb* a, std::size_t na, const Limb* b, std::size_t nb);

// r[0..na) = a + b with na >= nb; returns the carry out. r may alias a.
Limb add(Limb* r, const Limb* a, std::size_t na, const Limb* b, std::size_t nb);

// r[0..na) = a - b with na >= nb; returns the borrow out. r may alias a.
Limb subtract(Limb* r, const Limb* a, std::size_t na, const Limb* b, std::size_t nb);

// r[0..na+nb) = a * b, schoolbook.
void multiplySchoolbook(Limb* r, const Limb* a, std::size_t na, const Limb* b, std::size_t nb);

// r[0..na - bits/32) = a >> bits; returns the normalized length. r may alias a.
std::size_t shiftRight(Limb* r, const Limb* a, std::size_t na, unsigned bits);

// r[0..na+nb) = a * b, Karatsuba above kKaratsubaThreshold limbs.
void multiplyKaratsuba(Limb* r, const Limb* a, std::size_t na, const Limb* b, std::size_t nb);

}  // namespace ZEVCryptMini::limbs
