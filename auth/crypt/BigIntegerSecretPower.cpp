// Modular exponentiation for secret exponents: Montgomery products over a
// fixed number of limbs, a fixed 4-bit window over a fixed number of exponent
// bits, and a table lookup that reads every entry. See BigInteger.h.
#include <cstring>
#include <vector>

#include "crypt/BigInteger.h"
#include "crypt/ConstantTime.h"
#include "crypt/LimbArithmetic.h"
#include "crypt/SecureWipe.h"

namespace ZEVCryptMini {

namespace {

using Limb = BigInteger::Limb;
constexpr unsigned kWindowBits = 4;
constexpr std::size_t kTableSize = 1u << kWindowBits;

// Limbs of a number, zero-padded to n.
limbs::LimbBuffer fixedLimbs(const BigInteger& a, std::size_t n) {
  limbs::LimbBuffer out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = a.limb(i);
  return out;
}

class Montgomery {
public:
  explicit Montgomery(const BigInteger& m) : n_(m.limbCount()), m_(fixedLimbs(m, n_)), t_(n_ + 1) {
    // -m^-1 mod 2^32 by Newton iteration (m odd).
    Limb inv = 1;
    for (int i = 0; i < 5; ++i) inv *= 2 - m_[0] * inv;
    m0inv_ = 0u - inv;
  }

  std::size_t size() const { return n_; }

  // out = a * b / 2^(32n) mod m, for a, b below m. out may alias a or b.
  void multiply(Limb* out, const Limb* a, const Limb* b) {
    std::fill(t_.begin(), t_.end(), 0);
    // One pass per limb of b: add a * b[i] and a multiple of m that clears
    // the low limb, then drop that limb.
    for (std::size_t i = 0; i < n_; ++i) {
      const uint64_t bi = b[i];
      uint64_t x = uint64_t(t_[0]) + uint64_t(a[0]) * bi;
      const uint64_t q = Limb(Limb(x) * m0inv_);
      uint64_t y = uint64_t(Limb(x)) + q * m_[0];
      uint64_t carryA = x >> 32, carryM = y >> 32;
      for (std::size_t j = 1; j < n_; ++j) {
        x = uint64_t(t_[j]) + uint64_t(a[j]) * bi + carryA;
        carryA = x >> 32;
        y = uint64_t(Limb(x)) + q * m_[j] + carryM;
        carryM = y >> 32;
        t_[j - 1] = Limb(y);
      }
      x = uint64_t(t_[n_]) + carryA + carryM;
      t_[n_ - 1] = Limb(x);
      t_[n_] = Limb(x >> 32);
    }
    // t < 2m: subtract m and keep the difference unless it borrowed, without branching.
    uint64_t borrow = 0;
    for (std::size_t j = 0; j < n_; ++j) {
      const uint64_t d = uint64_t(t_[j]) - m_[j] - borrow;
      out[j] = Limb(d);
      borrow = (d >> 32) & 1;
    }
    const Limb keepT = ct::maskNonZero(Limb(borrow) & ~ct::maskNonZero(t_[n_]));
    for (std::size_t j = 0; j < n_; ++j) out[j] = ct::select(keepT, t_[j], out[j]);
  }

private:
  std::size_t n_;
  limbs::LimbBuffer m_;
  limbs::LimbBuffer t_;
  Limb m0inv_ = 0;
};

}  // namespace

void BigInteger::modPowSecret(BigInteger& r, const BigInteger& base, const BigInteger& e,
                              const BigInteger& m, unsigned exponentBits) {
  if (!m.isOdd() || m.compare(one()) <= 0 || e.isNegative()) {
    // Montgomery needs an odd modulus; even or tiny ones only come with
    // broken keys, whose results do not need protecting.
    modPow(r, base, e, m);
    return;
  }
  Montgomery mont(m);
  const std::size_t n = mont.size();

  // R^2 mod m and base in Montgomery form; the modulus and base are public.
  BigInteger r2;
  mod(r2, one() << unsigned(64 * n), m);
  BigInteger reduced;
  mod(reduced, base, m);
  limbs::LimbBuffer rr = fixedLimbs(r2, n), b = fixedLimbs(reduced, n);
  limbs::LimbBuffer unit(n, 0);
  unit[0] = 1;

  // table[i] = base^i in Montgomery form.
  limbs::LimbBuffer table(kTableSize * n);
  mont.multiply(&table[0], unit.data(), rr.data());  // R mod m
  mont.multiply(&table[n], b.data(), rr.data());
  for (std::size_t i = 2; i < kTableSize; ++i) mont.multiply(&table[i * n], &table[(i - 1) * n], &table[n]);

  // The exponent is walked over a fixed number of bits: the caller's bound,
  // widened to the limbs e has.
  std::size_t bits = std::max<std::size_t>(exponentBits, e.limbCount() * 32);
  bits = (bits + kWindowBits - 1) / kWindowBits * kWindowBits;
  limbs::LimbBuffer exponent = fixedLimbs(e, (bits + 31) / 32);

  limbs::LimbBuffer acc(table.begin(), table.begin() + std::ptrdiff_t(n));
  limbs::LimbBuffer picked(n);
  for (std::size_t w = bits / kWindowBits; w-- > 0;) {
    for (unsigned s = 0; s < kWindowBits; ++s) mont.multiply(acc.data(), acc.data(), acc.data());
    const std::size_t position = w * kWindowBits;
    const Limb window = (exponent[position / 32] >> (position % 32)) & (kTableSize - 1);
    std::fill(picked.begin(), picked.end(), 0);
    for (std::size_t i = 0; i < kTableSize; ++i) {
      const Limb mask = ct::maskEqual(Limb(i), window);
      for (std::size_t j = 0; j < n; ++j) picked[j] |= table[i * n + j] & mask;
    }
    mont.multiply(acc.data(), acc.data(), picked.data());
  }
  mont.multiply(acc.data(), acc.data(), unit.data());
  r = fromLimbs(acc.data(), n, false);

}

}  // namespace ZEVCryptMini
