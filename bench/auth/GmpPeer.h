#pragma once
// The benchmark peer: GMP numbers converted from and to ours, and a
// stopwatch that times one side of a comparison.

#include <gmp.h>

#include <chrono>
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

// Accumulates the time of the calls it wraps.
class Stopwatch {
public:
  template <class F>
  void time(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    total_ += std::chrono::steady_clock::now() - start;
  }
  double seconds() const { return std::chrono::duration<double>(total_).count(); }

private:
  std::chrono::steady_clock::duration total_{};
};

}  // namespace authbench
