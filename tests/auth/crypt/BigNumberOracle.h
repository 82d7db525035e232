#pragma once
// GMP as the oracle of the big-number tests: numbers converted to mpz, and
// random numbers with the patterns that find carry faults.

#include <gmp.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "crypt/BigInteger.h"

namespace bignumtest {

class Mpz {
public:
  Mpz() { mpz_init(v); }
  explicit Mpz(const ZEVCryptMini::BigInteger& b) : Mpz() {
    const std::vector<uint8_t> bytes = b.toBytes();
    mpz_import(v, bytes.size(), 1, 1, 1, 0, bytes.data());
    if (b.isNegative()) mpz_neg(v, v);
  }
  ~Mpz() { mpz_clear(v); }
  Mpz(const Mpz&) = delete;
  Mpz& operator=(const Mpz&) = delete;
  std::string text() const {
    char* s = mpz_get_str(nullptr, 16, v);
    std::string out(s);
    free(s);
    return out;
  }
  mpz_t v;
};

inline std::string text(const ZEVCryptMini::BigInteger& b) { return Mpz(b).text(); }

// A number of exactly `limbs` 32-bit limbs (top limb non-zero), with the given sign.
inline ZEVCryptMini::BigInteger randomNumber(std::mt19937_64& rng, std::size_t limbs, bool negative) {
  std::vector<uint8_t> bytes(limbs * 4);
  for (auto& b : bytes) b = uint8_t(rng());
  if (limbs > 0 && bytes[0] == 0) bytes[0] = 1;
  // Sparse and dense patterns find carry faults that uniform limbs miss.
  if (limbs > 1 && rng() % 4 == 0) std::fill(bytes.begin() + 1, bytes.end() - 1, 0xFF);
  ZEVCryptMini::BigInteger r = ZEVCryptMini::BigInteger::fromBytes(bytes);
  return negative ? r.negated() : r;
}

}  // namespace bignumtest
