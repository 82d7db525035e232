#pragma once
// The benchmark peer: GMP numbers converted from and to ours.

#include <gmp.h>

#include <vector>

#include "crypt/BigInteger.h"

namespace authbench {

class Mpz {
public:
  Mpz() { mpz_init(v); }
  explicit Mpz(const ZEVCryptMini::BigInteger& b) : Mpz() {
    const std::vector<uint8_t> bytes = b.toBytes();
    mpz_import(v, bytes.size(), 1, 1, 1, 0, bytes.data());
  }
  ~Mpz() { mpz_clear(v); }
  Mpz(const Mpz&) = delete;
  Mpz& operator=(const Mpz&) = delete;
  mpz_t v;
};

}  // namespace authbench
