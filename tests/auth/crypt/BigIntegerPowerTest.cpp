// Both modular powers against GMP's mpz_powm: odd moduli (Montgomery) and even
// ones (reciprocal), tiny and all-ones moduli, exponents at 0, 1 and on every
// limb, word and window boundary, bases outside [0, m), negative exponents,
// and results written over an operand.
#include <gmp.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "BigNumberOracle.h"
#include "crypt/BigInteger.h"

using bignumtest::Mpz;
using bignumtest::randomNumber;
using bignumtest::text;
using ZEVCryptMini::BigInteger;

namespace {

// The result has bits + 1 bits, so the lowest number of n bits is powerOfTwo(n - 1).
BigInteger powerOfTwo(unsigned bits) { return BigInteger::one() << bits; }

// The expected power: 1 for e = 0 whatever the modulus, else GMP's residue.
std::string expectedPower(const BigInteger& base, const BigInteger& e, const BigInteger& m) {
  // GMP reduces the result, so modulo 1 it would give 0 here; BigInteger is expected to give 1.
  if (e.isZero()) return "1";
  Mpz mb(base), me(e), mm(m), want;
  mpz_powm(want.v, mb.v, me.v, mm.v);
  return want.text();
}

// Exponents of these bit lengths: 1 and 2 are the numbers themselves; the
// rest have their top bit set and random bits below it.
BigInteger exponentOfBits(std::mt19937_64& rng, unsigned bits) {
  // Without this return, bits - 1 below would wrap round to a huge shift count.
  if (bits == 0) return BigInteger();
  // The limb count is rounded up, the remainder keeps only the bits below the top one, and the sum
  // sets the top bit. For 33 bits that is two random limbs modulo 2^32, plus 2^32. For 1 bit the
  // remainder modulo 1 is 0, so the result is 1.
  BigInteger e = randomNumber(rng, (bits + 31) / 32, false) % powerOfTwo(bits - 1);
  return e + powerOfTwo(bits - 1);
}

// A modulus with the label that failure traces print for it.
struct Modulus {
  const char* name;
  BigInteger m;
};

std::vector<Modulus> moduli(std::mt19937_64& rng) {
  std::vector<Modulus> out;
  for (std::size_t limbs : {1, 2, 3, 16, 17, 32, 33, 64}) {
    BigInteger odd = randomNumber(rng, limbs, false);
    // The top limb is non-zero, so bit 0 lies within the number's length, where setBit takes
    // effect.
    odd.setBit(0);
    out.push_back({"odd", odd});
  }
  for (std::size_t limbs : {1, 2, 5, 17}) {
    BigInteger even = randomNumber(rng, limbs, false);
    // Taking 1 from an odd number clears its lowest bit. The top byte is at least 1, so even a
    // one-limb number stays far above zero.
    even = even - BigInteger(int64_t(even.isOdd() ? 1 : 0));
    out.push_back({"even", even});
  }
  out.push_back({"one", BigInteger::one()});
  out.push_back({"two", BigInteger(int64_t(2))});
  out.push_back({"three", BigInteger(int64_t(3))});
  out.push_back({"2^64", powerOfTwo(64)});
  out.push_back({"2^64 + 1", powerOfTwo(64) + BigInteger::one()});
  out.push_back({"2^1024 - 1", powerOfTwo(1024) - BigInteger::one()});
  return out;
}

}  // namespace

TEST(BigIntegerPower, BothPathsMatchGmp) {
  std::mt19937_64 rng(29);
  const unsigned exponentBits[] = {0, 1, 2, 3, 5, 6, 7, 31, 32, 33, 63, 64, 65, 160, 224, 256};
  for (const Modulus& modulus : moduli(rng)) {
    const BigInteger& m = modulus.m;
    // The reciprocal depends on the modulus alone, so one serves all bases and exponents of this
    // round. The shorter modPow call below takes none and must agree with it.
    BigInteger recip;
    int shift = 0;
    BigInteger::reciprocal(recip, shift, m);
    const std::size_t limbs = m.limbCount();
    // For modulus 1, m - 1 is 0 again. The last base has one limb more than m, so the power
    // functions have to reduce it themselves.
    const BigInteger bases[] = {BigInteger(), BigInteger::one(), m - BigInteger::one(),
                                randomNumber(rng, limbs + 1, false)};  // above m
    std::vector<BigInteger> exponents;
    for (unsigned bits : exponentBits) exponents.push_back(exponentOfBits(rng, bits));
    exponents.push_back(exponentOfBits(rng, unsigned(32 * limbs)));     // as long as the modulus
    exponents.push_back(powerOfTwo(100));                               // one set bit
    exponents.push_back(powerOfTwo(64) - BigInteger::one());            // every window full
    for (const BigInteger& base : bases) {
      for (const BigInteger& e : exponents) {
        SCOPED_TRACE(std::string(modulus.name) + " modulus " + text(m) + " base " + text(base) + " exponent " + text(e));
        const std::string want = expectedPower(base, e, m);
        BigInteger r;
        BigInteger::modPow(r, base, e, m, recip, shift);
        EXPECT_EQ(text(r), want) << "public, reciprocal given";
        BigInteger::modPow(r, base, e, m);
        EXPECT_EQ(text(r), want) << "public";
        // The bound must not change the value: 0 lies below the length of every non-zero exponent,
        // and 2048 covers the longest one, 32 * 64 bits. A bound that cut the exponent short would
        // show up here.
        for (unsigned bound : {0u, e.bitLength(), 2048u}) {
          BigInteger::modPowSecret(r, base, e, m, bound);
          EXPECT_EQ(text(r), want) << "secret, walked over " << bound << " bits";
        }
      }
    }
  }
}

// Checks that base^(-e) modulo m equals GMP's value, which is the inverse of base raised to e.
TEST(BigIntegerPower, NegativeExponentGivesTheInverse) {
  std::mt19937_64 rng(31);
  for (std::size_t limbs : {1, 4, 33}) {
    BigInteger m = randomNumber(rng, limbs, false);
    m.setBit(0);
    const BigInteger base = randomNumber(rng, limbs, false) % m;
    const BigInteger e = randomNumber(rng, 3, false);
    Mpz mb(base), me(e.negated()), mm(m), want, inverse;
    // A base that shares a factor with m has no inverse, and mpz_powm would then stop with a
    // division by zero, so this probe must come before it.
    if (mpz_invert(inverse.v, mb.v, mm.v) == 0) continue;  // GMP has no power then
    mpz_powm(want.v, mb.v, me.v, mm.v);
    BigInteger r;
    BigInteger::modPow(r, base, e.negated(), m);
    EXPECT_EQ(text(r), want.text()) << "modulus limbs " << limbs;
  }
}

// Each call passes its result object as one of its own operands too. Writing the result before the
// last read of that operand would spoil the value, so x is loaded afresh before each call.
TEST(BigIntegerPower, ResultMayBeAnOperand) {
  std::mt19937_64 rng(37);
  BigInteger m = randomNumber(rng, 32, false);
  m.setBit(0);
  const BigInteger base = randomNumber(rng, 32, false) % m, e = randomNumber(rng, 7, false);
  const std::string want = expectedPower(base, e, m);
  BigInteger x = base;
  BigInteger::modPow(x, x, e, m);
  EXPECT_EQ(text(x), want);
  x = base;
  // The exponent has seven limbs, so 224 bits cover it exactly.
  BigInteger::modPowSecret(x, x, e, m, 224);
  EXPECT_EQ(text(x), want);
  x = e;
  BigInteger::modPow(x, base, x, m);
  EXPECT_EQ(text(x), want);
  x = e;
  BigInteger::modPowSecret(x, base, x, m, 224);
  EXPECT_EQ(text(x), want);
  x = m;
  BigInteger::modPow(x, base, e, x);
  EXPECT_EQ(text(x), want);
}
