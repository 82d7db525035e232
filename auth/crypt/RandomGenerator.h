#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "crypt/MD5Digest.h"
#include "crypt/SecureWipe.h"

namespace ZEVCryptMini {

// Random bytes: MD5 over a 16-byte seed and a block counter. Not shared
// between threads; copying one would repeat its output, so it cannot be copied.
class RandomGenerator {
public:
  // Sees the bytes a generator takes from the operating system, each time
  // one is seeded from them (tests check that the seeds differ). Null by
  // default; set it only while no other thread makes generators.
  using SeedObserver = void (*)(std::span<const uint8_t> osBytes);
  static void SetSeedObserver(SeedObserver observer);

  // Seeded from the operating system's random source.
  RandomGenerator();
  // Seeded with the given bytes only: the same bytes give the same output
  // (tests and known answers).
  explicit RandomGenerator(std::span<const uint8_t> seedMaterial);
  RandomGenerator(RandomGenerator&&) = default;
  RandomGenerator& operator=(RandomGenerator&&) = default;
  RandomGenerator(const RandomGenerator&) = delete;
  RandomGenerator& operator=(const RandomGenerator&) = delete;

  // seed = MD5(seed || bytes) when seeded, else MD5(bytes).
  void Reseed(std::span<const uint8_t> bytes);
  // Fills n bytes.
  void NextBytes(uint8_t* out, std::size_t n);

  // Number of the next block (tests).
  uint64_t Counter() const { return counter_; }

private:
  SecureBytes seed_;
  MD5Digest digest_;
  SecureBytes block_;
  std::size_t position_ = 0;
  uint64_t counter_ = 0;
};

}  // namespace ZEVCryptMini
