#pragma once
// Montgomery arithmetic modulo an odd m > 1, on 64-bit words (least
// significant first) with 128-bit products. Internal to the modular powers of
// BigInteger, which keeps its 32-bit limbs for storage; numbers cross over
// through toWords and fromWords.
//
// CT: multiply, square, reduce and toMontgomery run in time that depends only
// on size(); nothing in them branches on or indexes by the values. Building a
// context depends on the modulus, which is public.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "crypt/BigInteger.h"
#include "crypt/SecureWipe.h"

namespace ZEVCryptMini::montgomery {

using Word = uint64_t;
// Scratch words; wiped when freed, as they often hold secrets.
using WordBuffer = std::vector<Word, WipingAllocator<Word>>;

// The magnitude of a in n words: zero-padded, or cut to its low n words.
WordBuffer toWords(const BigInteger& a, std::size_t n);

// The 32-bit limbs of n words, for building a BigInteger.
std::vector<BigInteger::Limb, WipingAllocator<BigInteger::Limb>> toLimbs(const Word* words, std::size_t n);

class Context {
public:
  // m must be odd and greater than 1.
  explicit Context(const BigInteger& m);

  // Words per number: enough for m. R = 2^(64 size()).
  std::size_t size() const { return n_; }
  // R mod m: the number 1 in Montgomery form.
  const Word* one() const { return one_.data(); }

  // out = a b / R mod m, for a and b below m. out may alias a or b.
  void multiply(Word* out, const Word* a, const Word* b);
  // out = a a / R mod m, for a below m; cheaper than multiply. out may alias a.
  void square(Word* out, const Word* a);
  // out = a R mod m, for a below m. out may alias a.
  void toMontgomery(Word* out, const Word* a);
  // out = a / R mod m, leaving the Montgomery form; a below m. out may alias a.
  void reduce(Word* out, const Word* a);

private:
  // out = t / R mod m for t below m R; t holds 2 size() words and is spent.
  void redc(Word* out, Word* t);

  std::size_t n_;
  WordBuffer m_;
  Word mInverse_ = 0;  // -m^-1 mod 2^64
  WordBuffer one_;     // R mod m
  WordBuffer rSquared_;  // R^2 mod m
  WordBuffer product_;   // 2 n_ words of scratch
  WordBuffer squares_;   // 2 n_ words of scratch
  WordBuffer difference_;  // n_ words of scratch
};

}  // namespace ZEVCryptMini::montgomery
