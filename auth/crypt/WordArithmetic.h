#pragma once
// Loops on arrays of 64-bit words with 128-bit products, least significant
// word first: the inner loops of the Montgomery kernel. Outputs never alias
// inputs unless a routine says so.
// CT: every routine runs in time that depends only on the lengths.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "crypt/WordArithmeticPortable.h"
#if defined(__x86_64__)
#include "crypt/WordArithmeticX86.h"
#endif

namespace ZEVCryptMini::words {

// r = a + b over n words; returns the carry out. r may alias a or b.
inline Word add(Word* r, const Word* a, const Word* b, std::size_t n) {
#if defined(__x86_64__)
  const std::size_t done = n & ~std::size_t(3);
  const Word carry = x86::addBlocks(r, a, b, n);
  return portable::add(r + done, a + done, b + done, n - done, carry);
#else
  return portable::add(r, a, b, n);
#endif
}

// r = a - b over n words; returns the borrow out. r may alias a or b.
inline Word subtract(Word* r, const Word* a, const Word* b, std::size_t n) {
#if defined(__x86_64__)
  const std::size_t done = n & ~std::size_t(3);
  const Word borrow = x86::subtractBlocks(r, a, b, n);
  return portable::subtract(r + done, a + done, b + done, n - done, borrow);
#else
  return portable::subtract(r, a, b, n);
#endif
}

// r[0..n) += a[0..n) * b; returns the carry word out of r[n - 1]. Nearly all
// the time of a modular power is spent here.
inline Word addMultiple(Word* r, const Word* a, std::size_t n, Word b) {
#if defined(__x86_64__)
  return x86::addMultiple(r, a, n, b);
#else
  return portable::addMultiple(r, a, n, b);
#endif
}

// r = a << 1 over n words; returns the bit shifted out. r may alias a.
// Top down, each word from the original ones, so the loop vectorises.
inline Word shiftLeftOne(Word* r, const Word* a, std::size_t n) {
  if (n == 0) return 0;
  const Word out = a[n - 1] >> 63;
  for (std::size_t i = n - 1; i > 0; --i) r[i] = (a[i] << 1) | (a[i - 1] >> 63);
  r[0] = a[0] << 1;
  return out;
}

// r[0..2n) = a * b, schoolbook; n >= 1.
inline void multiply(Word* r, const Word* a, const Word* b, std::size_t n) {
  std::fill(r, r + n, 0);
  for (std::size_t i = 0; i < n; ++i) r[n + i] = addMultiple(r + i, a, n, b[i]);
}

// r[0..2n) = a * a: each cross product a[i] a[j] (i < j) once, doubled, then
// the squares a[i]^2 added from `squares` (2n words of scratch); n >= 1.
inline void square(Word* r, const Word* a, std::size_t n, Word* squares) {
  std::fill(r, r + 2 * n, 0);
  for (std::size_t i = 0; i + 1 < n; ++i) r[n + i] = addMultiple(r + 2 * i + 1, a + i + 1, n - i - 1, a[i]);
  // The cross products are below 2^(128n - 1), so doubling them loses no bit.
  shiftLeftOne(r, r, 2 * n);
  for (std::size_t i = 0; i < n; ++i) {
    const Wide sq = Wide(a[i]) * a[i];
    squares[2 * i] = Word(sq);
    squares[2 * i + 1] = Word(sq >> 64);
  }
  add(r, r, squares, 2 * n);
}

}  // namespace ZEVCryptMini::words
