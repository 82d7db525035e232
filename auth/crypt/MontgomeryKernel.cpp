// Montgomery products as a full product (schoolbook, or squaring with each
// cross product once) followed by a word-by-word reduction. See the header.
#include "crypt/MontgomeryKernel.h"

#include <algorithm>
#include <bit>

#include "crypt/ConstantTime.h"
#include "crypt/WordArithmetic.h"

namespace ZEVCryptMini::montgomery {

WordBuffer toWords(const BigInteger& a, std::size_t n) {
  WordBuffer out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = Word(a.limb(2 * i)) | Word(a.limb(2 * i + 1)) << 32;
  return out;
}

std::vector<BigInteger::Limb, WipingAllocator<BigInteger::Limb>> toLimbs(const Word* words, std::size_t n) {
  std::vector<BigInteger::Limb, WipingAllocator<BigInteger::Limb>> out(2 * n);
  for (std::size_t i = 0; i < n; ++i) {
    out[2 * i] = BigInteger::Limb(words[i]);
    out[2 * i + 1] = BigInteger::Limb(words[i] >> 32);
  }
  return out;
}

Context::Context(const BigInteger& m)
    : n_((m.limbCount() + 1) / 2),
      m_(toWords(m, n_)),
      one_(n_),
      rSquared_(n_),
      product_(2 * n_),
      squares_(2 * n_),
      difference_(n_) {
  // -m^-1 mod 2^64 by Newton's iteration: m is its own inverse modulo 8, and
  // each step doubles the correct low bits (3, 6, ..., 96).
  Word inverse = m_[0];
  for (int i = 0; i < 5; ++i) inverse *= 2 - m_[0] * inverse;
  mInverse_ = 0 - inverse;

  // R^2 mod m without a long division. Let 64 n = t 2^j with t odd. Doubling
  // 2^(bits(m) - 1) up to x = 2^(64 n + t) mod m gives the Montgomery form of
  // 2^t; j Montgomery squarings of it give that of 2^(t 2^j) = R, which is R^2.
  // The modulus is public, so this may branch on it.
  const std::size_t total = 64 * n_;
  const unsigned j = unsigned(std::countr_zero(total));
  const std::size_t t = total >> j;
  const unsigned bits = m.bitLength();
  Word* x = rSquared_.data();
  std::fill(x, x + n_, 0);
  x[(bits - 1) / 64] = Word(1) << ((bits - 1) % 64);
  for (std::size_t power = bits - 1; power < total + t; ++power) {
    const Word carry = words::shiftLeftOne(x, x, n_);
    const Word borrow = words::subtract(difference_.data(), x, m_.data(), n_);
    if (carry != 0 || borrow == 0) std::copy(difference_.begin(), difference_.end(), x);
  }
  for (unsigned i = 0; i < j; ++i) square(x, x);
  reduce(one_.data(), x);
}

void Context::redc(Word* out, Word* t) {
  // Each step clears the lowest remaining word of t with a multiple of m. Its
  // carry belongs n words up, a word no later step uses for its multiple, so
  // it is kept in the cleared word and added in at the end.
  for (std::size_t i = 0; i < n_; ++i) {
    const Word q = t[i] * mInverse_;
    t[i] = words::addMultiple(t + i, m_.data(), n_, q);
  }
  const Word carry = words::add(out, t + n_, t, n_);
  // The sum is below 2m: subtract m unless that borrows beyond the carry.
  const Word borrow = words::subtract(difference_.data(), out, m_.data(), n_);
  const Word keepSum = ct::maskNonZero64(borrow & (carry ^ 1));
  for (std::size_t i = 0; i < n_; ++i) out[i] = ct::select64(keepSum, out[i], difference_[i]);
}

void Context::multiply(Word* out, const Word* a, const Word* b) {
  words::multiply(product_.data(), a, b, n_);
  redc(out, product_.data());
}

void Context::square(Word* out, const Word* a) {
  words::square(product_.data(), a, n_, squares_.data());
  redc(out, product_.data());
}

void Context::toMontgomery(Word* out, const Word* a) { multiply(out, a, rSquared_.data()); }

void Context::reduce(Word* out, const Word* a) {
  std::copy(a, a + n_, product_.begin());
  std::fill(product_.begin() + std::ptrdiff_t(n_), product_.end(), 0);
  redc(out, product_.data());
}

}  // namespace ZEVCryptMini::montgomery
