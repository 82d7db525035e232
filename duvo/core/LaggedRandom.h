#pragma once
// The additive lagged Fibonacci generator (lags 55 and 24), stepped downwards
// through its table. The seed only perturbs the stored initial table, so equal
// seeds give equal sequences. Not for secrets.

#include <cstdint>

class LaggedRandom {
 public:
  LaggedRandom();
  // m = seed XOR (seed rotated by 16); every word ^= m; j = m % 55; k = (j + 24) % 55.
  void Seed(uint32_t seed);
  // A value in 0..n-1, uniform by rejection (n = 0 counts as 1).
  uint32_t Next(uint32_t n);

 private:
  uint32_t table_[55];
  uint16_t j_ = 0;
  uint16_t k_ = 24;
};

// The library's generator: seeded once at start-up with the tick count.
void xRandomSeed(uint32_t seed);
uint32_t xRandom(uint32_t n);
