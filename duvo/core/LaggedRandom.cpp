/*
 * Draws bounded random numbers from a 55-word table that each draw changes in place. Seeding mixes
 * a 32-bit value into the table and places two indices; a draw steps both down, adds one word to
 * the other and keeps the sum's top bits. The free functions share one generator, built on first
 * use, so all their callers advance the same sequence.
 */
#include "duvo/core/LaggedRandom.h"

#include <cstring>

namespace {
// The stored initial state: words of a fixed 32-bit mixing sequence.
constexpr uint32_t kInitialTable[55] = {
    0x9E3779B9u, 0x7F4A7C15u, 0xF39CC060u, 0x5CEDC834u, 0x2FE12A6Du, 0x0B4F1E6Au, 0xC2B2AE35u, 0x27D4EB2Fu,
    0x165667B1u, 0xD3A2646Cu, 0xFD7046C5u, 0xB55A4F09u, 0x85EBCA6Bu, 0xCC9E2D51u, 0x1B873593u, 0xE6546B64u,
    0x68E31DA4u, 0xB5297A4Du, 0x1B56C4E9u, 0x3C6EF372u, 0xA54FF53Au, 0x510E527Fu, 0x9B05688Cu, 0x1F83D9ABu,
    0x5BE0CD19u, 0x6A09E667u, 0xBB67AE85u, 0xCBBB9D5Du, 0x629A292Au, 0x9159015Au, 0x152FECD8u, 0x67332667u,
    0x8EB44A87u, 0xDB0C2E0Du, 0x47B5481Du, 0xAE5F9155u, 0xCF6C85D3u, 0x2F0F3B2Eu, 0x7137449Bu, 0xB5C0FBCFu,
    0xE9B5DBA5u, 0x3956C25Bu, 0x59F111F1u, 0x923F82A4u, 0xAB1C5ED5u, 0xD807AA98u, 0x12835B01u, 0x243185BEu,
    0x550C7DC3u, 0x72BE5D74u, 0x80DEB1FEu, 0x9BDC06A7u, 0xC19BF174u, 0xE49B69C1u, 0xEFBE4786u,
};

int significantBits(uint32_t n) {
  int bits = 0;
  while (n) {
    ++bits;
    n >>= 1;
  }
  return bits;
}

LaggedRandom& libraryGenerator() {
  static LaggedRandom generator;
  return generator;
}
}  // namespace

LaggedRandom::LaggedRandom() { std::memcpy(table_, kInitialTable, sizeof table_); }

void LaggedRandom::Seed(uint32_t seed) {
  uint32_t m = seed ^ ((seed << 16) | (seed >> 16));
  for (uint32_t& word : table_) word ^= m;
  j_ = static_cast<uint16_t>(m % 55);
  // Seed 1 gives m = 65537, j = 32 and k = 1.
  k_ = static_cast<uint16_t>((j_ + 24) % 55);
}

uint32_t LaggedRandom::Next(uint32_t n) {
  if (n == 0) n = 1;
  // The width of n itself, 1 to 32, keeps the shift below in 0..31; n = 6 takes 3 bits, and a 6 or
  // 7 is drawn again.
  const int b = significantBits(n);
  uint32_t r;
  do {
    j_ = static_cast<uint16_t>(j_ == 0 ? 54 : j_ - 1);
    k_ = static_cast<uint16_t>(k_ == 0 ? 54 : k_ - 1);
    table_[j_] += table_[k_];
    r = table_[j_] >> (32 - b);
  } while (r >= n);
  return r;
}

void xRandomSeed(uint32_t seed) { libraryGenerator().Seed(seed); }

uint32_t xRandom(uint32_t n) { return libraryGenerator().Next(n); }
