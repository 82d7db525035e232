// The word loops of the Montgomery kernel against GMP's own loops on the same
// words: every length from 0 to 40 (the fast forms work in blocks of four and
// hand the rest on), random words and words of all ones (the longest carry
// chains), and results written over an operand.
#include <gmp.h>
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "crypt/WordArithmetic.h"

namespace words = ZEVCryptMini::words;
using words::Word;

namespace {

// The casts in limbs() view the same memory as GMP limbs, which needs equal sizes.
static_assert(sizeof(mp_limb_t) == sizeof(Word), "GMP limbs are 64-bit words here");

using Words = std::vector<Word>;

Words randomWords(std::mt19937_64& rng, std::size_t n, bool allOnes) {
  Words w(n);
  for (auto& x : w) x = allOnes ? ~Word(0) : rng();
  return w;
}

// The two 64-bit types may be distinct to the compiler even at equal size, so the pointers need a
// cast.
mp_ptr limbs(Words& w) { return reinterpret_cast<mp_ptr>(w.data()); }
mp_srcptr limbs(const Words& w) { return reinterpret_cast<mp_srcptr>(w.data()); }

// Runs check(n, allOnes) for every length and both patterns.
template <class F>
void forEveryShape(F check) {
  // Going to 40 covers each remainder modulo four many times, with zero to ten full blocks before
  // it.
  for (std::size_t n = 0; n <= 40; ++n) {
    for (bool allOnes : {false, true}) {
      SCOPED_TRACE("words " + std::to_string(n) + (allOnes ? " all ones" : " random"));
      check(n, allOnes);
    }
  }
}

}  // namespace

// The fast and the portable forms must both give GMP's words and its carry. With all ones, the
// lowest word sums to 2^64 - 2 with a carry, and each higher one to 2^64 - 1 with a carry, so the
// carry runs through the full length.
TEST(WordArithmetic, AddAndSubtractMatchGmp) {
  std::mt19937_64 rng(1);
  forEveryShape([&](std::size_t n, bool allOnes) {
    const Words a = randomWords(rng, n, allOnes), b = randomWords(rng, n, allOnes);
    Words want(n), got(n), portable(n);
    // GMP's functions need at least one word, so the expected carry for length 0 is set by hand.
    const Word carry = n ? mpn_add_n(limbs(want), limbs(a), limbs(b), mp_size_t(n)) : 0;
    EXPECT_EQ(words::add(got.data(), a.data(), b.data(), n), carry);
    EXPECT_EQ(got, want);
    EXPECT_EQ(words::portable::add(portable.data(), a.data(), b.data(), n), carry);
    EXPECT_EQ(portable, want);
    Words inPlace = a;
    EXPECT_EQ(words::add(inPlace.data(), inPlace.data(), b.data(), n), carry);
    EXPECT_EQ(inPlace, want);

    const Word borrow = n ? mpn_sub_n(limbs(want), limbs(b), limbs(a), mp_size_t(n)) : 0;
    EXPECT_EQ(words::subtract(got.data(), b.data(), a.data(), n), borrow);
    EXPECT_EQ(got, want);
    EXPECT_EQ(words::portable::subtract(portable.data(), b.data(), a.data(), n), borrow);
    EXPECT_EQ(portable, want);
    inPlace = a;
    // Here the result overwrites the second operand, while the addition above overwrites the
    // first.
    EXPECT_EQ(words::subtract(inPlace.data(), b.data(), inPlace.data(), n), borrow);
    EXPECT_EQ(inPlace, want);
  });
}

TEST(WordArithmetic, AddMultipleMatchesGmp) {
  std::mt19937_64 rng(2);
  forEveryShape([&](std::size_t n, bool allOnes) {
    const Words a = randomWords(rng, n, allOnes), r = randomWords(rng, n, allOnes);
    // With b and the words all ones, each step reaches its maximum: (2^64 - 1)^2 plus the old word
    // plus the carry is 2^128 - 1, which just fits in two words.
    for (Word b : {Word(0), Word(1), ~Word(0), Word(rng())}) {
      Words want = r, got = r, portable = r;
      const Word carry = n ? mpn_addmul_1(limbs(want), limbs(a), mp_size_t(n), b) : 0;
      EXPECT_EQ(words::addMultiple(got.data(), a.data(), n, b), carry) << "b " << b;
      EXPECT_EQ(got, want) << "b " << b;
      EXPECT_EQ(words::portable::addMultiple(portable.data(), a.data(), n, b), carry) << "b " << b;
      EXPECT_EQ(portable, want) << "b " << b;
    }
  });
}

TEST(WordArithmetic, MultiplyAndSquareMatchGmp) {
  std::mt19937_64 rng(3);
  forEveryShape([&](std::size_t n, bool allOnes) {
    // Length 0 is left out because GMP's multiplication does not take it.
    if (n == 0) return;
    const Words a = randomWords(rng, n, allOnes), b = randomWords(rng, n, allOnes);
    // The product of two n-word numbers has 2n words. The output starts with a filler pattern, so
    // code that relies on a zeroed output fails.
    Words want(2 * n), got(2 * n, 0x5A5A), scratch(2 * n);
    mpn_mul_n(limbs(want), limbs(a), limbs(b), mp_size_t(n));
    words::multiply(got.data(), a.data(), b.data(), n);
    EXPECT_EQ(got, want);
    mpn_sqr(limbs(want), limbs(a), mp_size_t(n));
    // In the all-ones case a equals b, so the product left in the buffer is already the right
    // square. Without the refill, a square that wrote nothing would pass.
    std::fill(got.begin(), got.end(), 0x5A5A);
    words::square(got.data(), a.data(), n, scratch.data());
    EXPECT_EQ(got, want);
  });
}
