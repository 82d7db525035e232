// BigInteger against GMP over many limb counts and signs, the reduction and
// exponentiation paths against each other, and the documented edge cases.
#include <gmp.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "BigNumberOracle.h"
#include "crypt/ArithmeticException.h"
#include "crypt/BigInteger.h"
#include "crypt/RandomGenerator.h"

using ZEVCryptMini::ArithmeticException;
using ZEVCryptMini::BigInteger;
using bignumtest::Mpz;
using bignumtest::randomNumber;
using bignumtest::text;

namespace {

// Count 0 makes randomNumber return zero, so each operation also meets a zero operand on either
// side.
const std::size_t kLimbCounts[] = {0, 1, 4, 5, 16, 17, 33, 64, 65};

}  // namespace

// Runs each pair of limb counts in all four sign combinations and holds every result against GMP
// as hex text, which includes the sign.
TEST(BigInteger, ArithmeticMatchesGmpOverLimbCountsAndSigns) {
  std::mt19937_64 rng(5);
  for (std::size_t la : kLimbCounts) {
    for (std::size_t lb : kLimbCounts) {
      for (int signs = 0; signs < 4; ++signs) {
        // Bit 0 of signs makes a negative and bit 1 makes b negative; signs = 3 makes both
        // negative.
        const BigInteger a = randomNumber(rng, la, signs & 1);
        const BigInteger b = randomNumber(rng, lb, signs & 2);
        Mpz ma(a), mb(b), want;
        SCOPED_TRACE("limbs " + std::to_string(la) + "," + std::to_string(lb) + " signs " + std::to_string(signs));

        mpz_add(want.v, ma.v, mb.v);
        EXPECT_EQ(text(a + b), want.text());
        mpz_sub(want.v, ma.v, mb.v);
        EXPECT_EQ(text(a - b), want.text());
        mpz_mul(want.v, ma.v, mb.v);
        EXPECT_EQ(text(a * b), want.text());
        BigInteger k;
        BigInteger::multiplyKaratsuba(k, a, b);
        EXPECT_EQ(text(k), want.text());
        // mpz_cmp promises only the sign of its result, while compare must return exactly 1, 0 or
        // -1.
        EXPECT_EQ(a.compare(b), mpz_cmp(ma.v, mb.v) > 0 ? 1 : (mpz_cmp(ma.v, mb.v) < 0 ? -1 : 0));

        // Division by zero throws in BigInteger and aborts in GMP, so it is left to the exception
        // test.
        if (!b.isZero()) {
          BigInteger q, r;
          BigInteger::div(q, r, a, b);
          Mpz wq, wr;
          // Division cuts the quotient towards zero and the remainder takes the dividend's sign:
          // -7 by 5 gives -1 and -2. The % operator differs and gives 3, so it is compared with
          // mpz_mod instead.
          mpz_tdiv_qr(wq.v, wr.v, ma.v, mb.v);
          EXPECT_EQ(text(q), wq.text());
          EXPECT_EQ(text(r), wr.text());
          mpz_mod(want.v, ma.v, mb.v);  // always in [0, |b|)
          EXPECT_EQ(text(a % b), want.text());
        }
        BigInteger g;
        BigInteger::gcd(g, a, b);
        mpz_gcd(want.v, ma.v, mb.v);
        EXPECT_EQ(text(g), want.text());
      }
    }
  }
}

TEST(BigInteger, ShiftsAndBytesMatchGmp) {
  std::mt19937_64 rng(7);
  for (std::size_t la : kLimbCounts) {
    const BigInteger a = randomNumber(rng, la, false);
    Mpz ma(a), want;
    // The counts lie on and beside limb edges. 2100 exceeds the 2080 bits of the longest number,
    // so that right shift must give zero.
    for (unsigned bits : {0u, 1u, 31u, 32u, 33u, 64u, 100u, 2100u}) {
      mpz_mul_2exp(want.v, ma.v, bits);
      EXPECT_EQ(text(a << bits), want.text());
      mpz_fdiv_q_2exp(want.v, ma.v, bits);
      EXPECT_EQ(text(a >> bits), want.text());
    }
    // mpz_sizeinbase reports 1 for zero, while bitLength must report 0.
    EXPECT_EQ(a.bitLength(), la == 0 ? 0u : unsigned(mpz_sizeinbase(ma.v, 2)));
    EXPECT_EQ(BigInteger::fromBytes(a.toBytes()), a);
  }
}

// Checks the public and the secret power against GMP and each other, then the modular inverse.
TEST(BigInteger, ModularPowerAndInverseMatchGmp) {
  std::mt19937_64 rng(11);
  for (std::size_t lm : {1, 4, 5, 16, 17, 33, 65}) {
    BigInteger m = randomNumber(rng, lm, false);
    m.setBit(0);  // odd, as the Montgomery path needs
    for (std::size_t le : {std::size_t(0), std::size_t(1), std::size_t(5), lm}) {
      const BigInteger base = randomNumber(rng, lm + 1, false);  // not yet reduced
      const BigInteger e = randomNumber(rng, le, false);
      Mpz mb(base), me(e), mm(m), want;
      mpz_powm(want.v, mb.v, me.v, mm.v);
      SCOPED_TRACE("modulus limbs " + std::to_string(lm) + " exponent limbs " + std::to_string(le));
      BigInteger plain, secret;
      BigInteger::modPow(plain, base, e, m);
      // The bound of 160 bits equals five limbs. Longer exponents, such as one of 65 limbs, exceed
      // it and must still be used in full.
      BigInteger::modPowSecret(secret, base, e, m, 160);
      // A zero exponent is compared only between the two paths, not with GMP.
      if (!e.isZero()) {
        EXPECT_EQ(text(plain), want.text());
      }
      EXPECT_EQ(secret, plain);
    }
    const BigInteger a = randomNumber(rng, lm, false) % m;
    BigInteger inverse;
    // This runs before it is known whether an inverse exists. The value is compared only when GMP
    // finds one, but an exception would fail the test in either case.
    BigInteger::inverseModN(inverse, a, m);
    Mpz ma(a), mm(m), want;
    if (mpz_invert(want.v, ma.v, mm.v) != 0) {
      EXPECT_EQ(text(inverse), want.text());
    }
  }
}

// modMulRecip must give the same residue as a full multiplication followed by a division.
TEST(BigInteger, BarrettReductionMatchesDivision) {
  std::mt19937_64 rng(13);
  for (std::size_t lm : {1, 16, 17, 64, 65}) {
    const BigInteger m = randomNumber(rng, lm, false);
    BigInteger recip;
    int shift = 0;
    BigInteger::reciprocal(recip, shift, m);
    // The shift is part of the contract between reciprocal and modMulRecip: 1000003 has 20 bits,
    // so its shift is 21.
    EXPECT_EQ(shift, int(m.bitLength()) + 1);
    for (int i = 0; i < 8; ++i) {
      // Both factors are reduced first, because modMulRecip makes only a few final subtractions
      // and throws when they do not suffice.
      const BigInteger a = randomNumber(rng, lm, false) % m;
      const BigInteger b = randomNumber(rng, lm, false) % m;
      BigInteger r;
      BigInteger::modMulRecip(r, a, b, m, recip, shift);
      EXPECT_EQ(r, (a * b) % m);
    }
  }
}

// The lengths are often unequal and odd, so the halves do not line up. The second factor is
// negative, which also checks that the sign reaches the product.
TEST(BigInteger, KaratsubaEqualsSchoolbookAtEverySplit) {
  std::mt19937_64 rng(17);
  for (std::size_t la : {17, 31, 32, 33, 40, 63, 100}) {
    for (std::size_t lb : {1, 8, 16, 17, 20, 40, 63, 100}) {
      const BigInteger a = randomNumber(rng, la, false);
      const BigInteger b = randomNumber(rng, lb, true);
      BigInteger schoolbook, karatsuba;
      BigInteger::multiply(schoolbook, a, b);
      BigInteger::multiplyKaratsuba(karatsuba, a, b);
      EXPECT_EQ(karatsuba, schoolbook) << la << "x" << lb;
    }
  }
}

TEST(BigInteger, BytesEdgeCases) {
  using Bytes = std::vector<uint8_t>;
  // 128 has its top bit set, so a zero byte goes in front as in a signed encoding; 127 needs none.
  // Zero gives no bytes at all.
  EXPECT_EQ(BigInteger(int64_t(128)).toBytes(), (Bytes{0x00, 0x80}));
  EXPECT_EQ(BigInteger(int64_t(127)).toBytes(), (Bytes{0x7F}));
  EXPECT_EQ(BigInteger().toBytes(), Bytes{});
  // Leading zero bytes must not become limbs, or the limb count would be wrong.
  const BigInteger one = BigInteger::fromBytes(Bytes{0, 0, 1});
  EXPECT_EQ(one, BigInteger::one());
  EXPECT_EQ(one.limbCount(), 1u);
  uint8_t fixed[3];
  BigInteger(int64_t(0x123456)).toFixedBytes(fixed, 2);  // cut to the last bytes
  EXPECT_EQ(Bytes(fixed, fixed + 2), (Bytes{0x34, 0x56}));
  BigInteger(int64_t(0x12)).toFixedBytes(fixed, 3);  // padded in front
  EXPECT_EQ(Bytes(fixed, fixed + 3), (Bytes{0, 0, 0x12}));
}

TEST(BigInteger, RandomNumberOfNineBitsUsesTwoBytes) {
  ZEVCryptMini::RandomGenerator generator(std::vector<uint8_t>{1, 2, 3});
  // Nine bits need two bytes, which hold up to 65535, so the seven spare top bits must be cleared
  // to stay below 512. The counter checked next shows that no draw took more than its two bytes.
  for (int i = 0; i < 200; ++i) EXPECT_LT(BigInteger::random(generator, 9), BigInteger(int64_t(512)));
  // 200 draws of 2 bytes each: 25 blocks of 16 bytes.
  EXPECT_EQ(generator.Counter(), 25u);
}

// Zero has no limbs, so even bit 0 lies outside it and the call changes nothing. Callers that make
// a number odd with setBit(0) therefore need a non-zero one.
TEST(BigInteger, SetBitOnlyWithinLength) {
  BigInteger zero;
  zero.setBit(0);
  EXPECT_TRUE(zero.isZero());
  BigInteger four(int64_t(4));
  four.setBit(0);
  EXPECT_EQ(four, BigInteger(int64_t(5)));
}

TEST(BigInteger, ModOfNegativeDividends) {
  // -7 = -2 * 5 + 3, so the residue is 3. For -10 it is zero, and that zero must not keep the
  // dividend's sign.
  EXPECT_EQ(BigInteger(int64_t(-7)) % BigInteger(int64_t(5)), BigInteger(int64_t(3)));
  EXPECT_EQ(BigInteger(int64_t(-10)) % BigInteger(int64_t(5)), BigInteger());
  EXPECT_FALSE((BigInteger(int64_t(-10)) % BigInteger(int64_t(5))).isNegative());
}

TEST(BigInteger, PowerEdgeCases) {
  const BigInteger three(int64_t(3)), seven(int64_t(7));
  BigInteger r;
  BigInteger::modPow(r, three, BigInteger(), seven);
  EXPECT_EQ(r, BigInteger::one());
  // 3 * 5 = 15 = 2 * 7 + 1, so 5 is the inverse of 3 modulo 7; inverseModN below must agree.
  BigInteger::modPow(r, three, BigInteger(int64_t(-1)), seven);
  EXPECT_EQ(r, BigInteger(int64_t(5)));
  BigInteger::modPowSecret(r, three, BigInteger(), seven, 32);
  EXPECT_EQ(r, BigInteger::one());
  BigInteger::inverseModN(r, three, seven);
  EXPECT_EQ(r, BigInteger(int64_t(5)));
}

TEST(BigInteger, ExceptionTexts) {
  // Returns the exception's text, or a fixed text when nothing is thrown, so a missing exception
  // shows up as a mismatch. Other exception types pass through and fail the test.
  auto message = [](auto&& call) -> std::string {
    try {
      call();
    } catch (const ArithmeticException& e) {
      return e.what();
    }
    return "no exception";
  };
  BigInteger a(int64_t(6)), b(int64_t(4)), q, r;
  EXPECT_EQ(message([&] { BigInteger::div(q, r, a, BigInteger()); }), "div: Divide by zero");
  // multiply refuses a result that is also a factor, unlike modPow, which allows it.
  EXPECT_EQ(message([&] { BigInteger::multiply(a, a, b); }), "Result must not be either Parameter (a or b)");
  EXPECT_EQ(message([&] { BigInteger::multiply(b, a, b); }), "Result must not be either Parameter (a or b)");
  EXPECT_EQ(message([&] { BigInteger::mod(b, a, b); }), "Result must not be the same object as m");
  EXPECT_EQ(message([&] { BigInteger::inverseModN(r, a.negated(), b); }), "inverseModN");
  EXPECT_EQ(message([&] { BigInteger::inverseModN(r, a, b.negated()); }), "inverseModN");
  // Unreduced operands need more than three final subtractions.
  const BigInteger m(int64_t(1000003));
  BigInteger recip;
  int shift = 0;
  BigInteger::reciprocal(recip, shift, m);
  // The modulus has 20 bits, so reduced factors would lie below 2^20. With 2^60 the estimated
  // quotient is too far off for the final subtractions to repair.
  const BigInteger big = BigInteger::one() << 60;
  EXPECT_EQ(message([&] { BigInteger::modMulRecip(r, big, big, m, recip, shift); }), "modMulRecip");
}

// The quotient is zero and the dividend comes back with its sign: -3 by 10 leaves -3, where %
// would give 7.
TEST(BigInteger, DivisionBelowDivisorKeepsDividend) {
  BigInteger q, r;
  BigInteger::div(q, r, BigInteger(int64_t(-3)), BigInteger(int64_t(10)));
  EXPECT_TRUE(q.isZero());
  EXPECT_EQ(r, BigInteger(int64_t(-3)));
}

TEST(BigInteger, CopiesAndMovesAcrossInlineAndHeapStorage) {
  std::mt19937_64 rng(19);
  // Two limbs fit the inline storage and forty need the heap, so the assignments below cross
  // between the two kinds.
  const BigInteger small = randomNumber(rng, 2, true), large = randomNumber(rng, 40, false);
  BigInteger heap = large, inlineOne = small;
  heap = std::move(inlineOne);  // inline value into heap storage
  EXPECT_EQ(heap, small);
  // A moved-from number reads as zero and stays usable.
  EXPECT_TRUE(inlineOne.isZero());
  BigInteger target = small;
  BigInteger source = large;
  target = std::move(source);  // heap storage taken over
  EXPECT_EQ(target, large);
  EXPECT_TRUE(source.isZero());
  BigInteger shrinking = large;
  shrinking = small;
  EXPECT_EQ(shrinking, small);
  // The limb count must shrink with the value; a count left at 40 would bring old limbs back into
  // it.
  EXPECT_EQ(shrinking.limbCount(), 2u);
  BigInteger self = large;
  // Self-assignment must not release or clear the storage before it is read.
  self = *&self;
  EXPECT_EQ(self, large);
}

TEST(BigInteger, TooManyLimbsThrows) {
  // A shift by 32 * n bits puts the single set bit in limb n, so the result has n + 1 limbs.
  // 0xFFFE gives 0xFFFF limbs, the most allowed; 0xFFFF would need 0x10000.
  EXPECT_THROW(BigInteger::one() << (32u * 0xFFFF), ArithmeticException);
  EXPECT_NO_THROW(BigInteger::one() << (32u * 0xFFFE));
}
