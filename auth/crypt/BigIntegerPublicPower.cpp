// Modular exponentiation for public exponents: a sliding window over the
// exponent's bits with Montgomery products for odd moduli, square-and-multiply
// with Barrett reduction for the rest. See BigInteger.h.
#include <algorithm>
#include <utility>

#include "crypt/BigInteger.h"
#include "crypt/MontgomeryKernel.h"

namespace ZEVCryptMini {

namespace {

using montgomery::Word;
using montgomery::WordBuffer;

bool suitsMontgomery(const BigInteger& m) {
  return m.isOdd() && !m.isNegative() && m.compare(BigInteger::one()) > 0;
}

// Left to right over e's bits, every product reduced through the reciprocal.
// result = base^|e| mod m for e != 0.
BigInteger powerBarrett(const BigInteger& base, const BigInteger& e, const BigInteger& m,
                        const BigInteger& recip, int shift) {
  BigInteger acc;
  BigInteger::mod(acc, base, m);
  BigInteger result = e.testBit(0) ? acc : BigInteger::one();
  const unsigned bits = e.bitLength();
  for (unsigned i = 1; i < bits; ++i) {
    BigInteger::modMulRecip(acc, acc, acc, m, recip, shift);
    if (e.testBit(i)) BigInteger::modMulRecip(result, result, acc, m, recip, shift);
  }
  return result;
}

// The widest window worth its table for an exponent of `bits` bits: a window
// of w bits costs 1 << (w - 1) odd powers and saves products on the way.
unsigned slidingWindowBits(unsigned bits) {
  unsigned best = 1;
  unsigned bestCost = bits;
  for (unsigned w = 2; w <= 7; ++w) {
    const unsigned cost = bits / (w + 1) + (1u << (w - 1));
    if (cost < bestCost) {
      best = w;
      bestCost = cost;
    }
  }
  return best;
}

// The words of base^|e| mod m for e != 0 and an odd m > 1; timing follows
// e's bits.
WordBuffer powerMontgomery(const BigInteger& base, const BigInteger& e, const BigInteger& m) {
  montgomery::Context mont(m);
  const std::size_t n = mont.size();
  BigInteger reduced;
  BigInteger::mod(reduced, base, m);

  // odd[i] = base^(2i + 1) in Montgomery form.
  const unsigned bits = e.bitLength();
  const unsigned w = slidingWindowBits(bits);
  const std::size_t entries = std::size_t(1) << (w - 1);
  WordBuffer odd(entries * n), squared(n);
  const WordBuffer b = montgomery::toWords(reduced, n);
  mont.toMontgomery(&odd[0], b.data());
  if (entries > 1) mont.square(squared.data(), &odd[0]);
  for (std::size_t i = 1; i < entries; ++i) mont.multiply(&odd[i * n], &odd[(i - 1) * n], squared.data());

  WordBuffer acc(n);
  bool started = false;
  for (int i = int(bits) - 1; i >= 0;) {
    if (!e.testBit(unsigned(i))) {
      mont.square(acc.data(), acc.data());
      --i;
      continue;
    }
    // The longest window of at most w bits from bit i down that ends in a 1.
    int low = std::max(i - int(w) + 1, 0);
    while (!e.testBit(unsigned(low))) ++low;
    std::size_t value = 0;
    for (int k = i; k >= low; --k) value = value << 1 | (e.testBit(unsigned(k)) ? 1 : 0);
    const Word* power = &odd[(value >> 1) * n];
    if (started) {
      for (int k = i; k >= low; --k) mont.square(acc.data(), acc.data());
      mont.multiply(acc.data(), acc.data(), power);
    } else {
      std::copy(power, power + n, acc.begin());
      started = true;
    }
    i = low - 1;
  }
  mont.reduce(acc.data(), acc.data());
  return acc;
}

}  // namespace

void BigInteger::modPow(BigInteger& r, const BigInteger& base, const BigInteger& e,
                        const BigInteger& m) {
  if (!e.isZero() && suitsMontgomery(m)) {
    // No reciprocal needed: skip its long division.
    modPow(r, base, e, m, zero(), 0);
    return;
  }
  BigInteger recip;
  int shift = 0;
  reciprocal(recip, shift, m);
  modPow(r, base, e, m, recip, shift);
}

void BigInteger::modPow(BigInteger& r, const BigInteger& base, const BigInteger& e,
                        const BigInteger& m, const BigInteger& recip, int shift) {
  if (e.isZero()) {
    r = one();
    return;
  }
  // Montgomery products give the same residues as the reciprocal does, so
  // odd moduli take the faster road whatever reciprocal came with them.
  BigInteger result;
  if (suitsMontgomery(m)) {
    const WordBuffer words = powerMontgomery(base, e, m);
    const auto limbs = montgomery::toLimbs(words.data(), words.size());
    result = fromLimbs(limbs.data(), limbs.size(), false);
  } else {
    result = powerBarrett(base, e, m, recip, shift);
  }
  if (e.isNegative()) {
    inverseModN(r, result, m);
  } else {
    r = std::move(result);
  }
}

}  // namespace ZEVCryptMini
