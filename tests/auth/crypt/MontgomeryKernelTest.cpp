// The Montgomery kernel against GMP: every operation computed again from its
// definition with R = 2^(64 words), over moduli of many sizes and shapes
// (top word full or half empty, all ones, just above a power of two, tiny)
// and the operands at the ends of the range.
#include <gmp.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "BigNumberOracle.h"
#include "crypt/MontgomeryKernel.h"

using bignumtest::Mpz;
using ZEVCryptMini::BigInteger;
namespace montgomery = ZEVCryptMini::montgomery;
using montgomery::Word;

namespace {

// The -1 tells GMP that the least significant word comes first; the zeros mean native byte order
// and no unused bits.
void fromWords(Mpz& out, const Word* w, std::size_t n) { mpz_import(out.v, n, -1, sizeof(Word), 0, 0, w); }

// Going through GMP drops leading zero words, so results compare by value and not by width.
std::string text(const Word* w, std::size_t n) {
  Mpz x;
  fromWords(x, w, n);
  return x.text();
}

// The moduli: odd, of the given number of 32-bit limbs.
std::vector<BigInteger> moduli(std::mt19937_64& rng, std::size_t limbs) {
  std::vector<BigInteger> out;
  BigInteger random = bignumtest::randomNumber(rng, limbs, false);
  // Montgomery arithmetic needs an odd modulus, since R is a power of two and must have an
  // inverse.
  random.setBit(0);
  out.push_back(random);
  out.push_back((BigInteger::one() << unsigned(32 * limbs)) - BigInteger::one());  // all ones
  if (limbs > 1) out.push_back((BigInteger::one() << unsigned(32 * limbs - 1)) + BigInteger::one());
  return out;
}

}  // namespace

// Four definitions are checked modulo m: multiply gives a * b / R, square a * a / R, toMontgomery
// a * R and reduce a / R. GMP divides by R by multiplying with its inverse.
TEST(MontgomeryKernel, OperationsMatchTheirDefinitions) {
  // The fixed seed makes a failing modulus come back on the next run.
  std::mt19937_64 rng(23);
  for (std::size_t limbs : {1, 2, 3, 4, 7, 8, 9, 31, 32, 33, 64, 96}) {
    for (const BigInteger& m : moduli(rng, limbs)) {
      SCOPED_TRACE("modulus " + bignumtest::text(m));
      montgomery::Context mont(m);
      const std::size_t n = mont.size();
      // Two 32-bit limbs fill a word, rounded up: 3 limbs need 2 words, and the top one is half
      // empty.
      ASSERT_EQ(n, (limbs + 1) / 2);
      Mpz mm(m), r, rInverse, want, x;
      // Setting bit 64n in a fresh zero gives R itself.
      mpz_setbit(r.v, 64 * n);
      ASSERT_NE(mpz_invert(rInverse.v, r.v, mm.v), 0);
      mpz_mod(want.v, r.v, mm.v);
      // The kernel's one is R mod m, the Montgomery form of 1.
      EXPECT_EQ(text(mont.one(), n), want.text());

      // 0, 1 and m - 1 are the ends of the valid range; the random operand is reduced so that it
      // too stays below m.
      const BigInteger operands[] = {BigInteger(), BigInteger::one(), m - BigInteger::one(),
                                     bignumtest::randomNumber(rng, limbs, false) % m};
      for (const BigInteger& a : operands) {
        for (const BigInteger& b : operands) {
          SCOPED_TRACE("a " + bignumtest::text(a) + " b " + bignumtest::text(b));
          const auto wa = montgomery::toWords(a, n), wb = montgomery::toWords(b, n);
          montgomery::WordBuffer out(n);
          Mpz ma(a), mb(b);

          mont.multiply(out.data(), wa.data(), wb.data());
          mpz_mul(want.v, ma.v, mb.v);
          mpz_mul(want.v, want.v, rInverse.v);
          mpz_mod(want.v, want.v, mm.v);
          EXPECT_EQ(text(out.data(), n), want.text());
          auto aliased = wa;
          // The output may overwrite the first operand; a kernel that stored result words before
          // it had finished reading a would fail here.
          mont.multiply(aliased.data(), aliased.data(), wb.data());
          EXPECT_EQ(aliased, out);
        }
        const auto wa = montgomery::toWords(a, n);
        montgomery::WordBuffer out(n);
        Mpz ma(a);
        mont.square(out.data(), wa.data());
        mpz_mul(want.v, ma.v, ma.v);
        mpz_mul(want.v, want.v, rInverse.v);
        mpz_mod(want.v, want.v, mm.v);
        EXPECT_EQ(text(out.data(), n), want.text());

        mont.toMontgomery(out.data(), wa.data());
        mpz_mul(want.v, ma.v, r.v);
        mpz_mod(want.v, want.v, mm.v);
        EXPECT_EQ(text(out.data(), n), want.text());

        mont.reduce(out.data(), wa.data());
        mpz_mul(want.v, ma.v, rInverse.v);
        mpz_mod(want.v, want.v, mm.v);
        EXPECT_EQ(text(out.data(), n), want.text());
      }
    }
  }
}

TEST(MontgomeryKernel, WordsAndLimbsConvert) {
  const BigInteger x = BigInteger::fromBytes(std::vector<uint8_t>{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09});
  const auto w = montgomery::toWords(x, 3);
  // The first byte is the most significant, so the last eight bytes form the low word and 01
  // spills into the next.
  EXPECT_EQ(w[0], 0x0203040506070809u);
  EXPECT_EQ(w[1], 0x01u);
  EXPECT_EQ(w[2], 0u);
  const auto limbs = montgomery::toLimbs(w.data(), 2);
  // Limbs come low half first, and the zero top limb is kept: 2 words give 4 limbs.
  EXPECT_EQ(limbs, (std::vector<BigInteger::Limb, ZEVCryptMini::WipingAllocator<BigInteger::Limb>>{0x06070809, 0x02030405, 1, 0}));
}
