// Prints, for one generator seeded from the operating system, the bytes its
// seed hook saw and its first 16 output bytes, both in hex on one line each.
// The generator tests run it twice to compare two processes.
#include <cstdio>
#include <span>
#include <string>

#include "HexText.h"
#include "crypt/RandomGenerator.h"

namespace {
std::string seen;
}  // namespace

int main() {
  ZEVCryptMini::RandomGenerator::SetSeedObserver([](std::span<const uint8_t> bytes) { seen = authtest::toHex(bytes); });
  ZEVCryptMini::RandomGenerator generator;
  uint8_t first[16];
  generator.NextBytes(first, sizeof first);
  std::printf("%s\n%s\n", seen.c_str(), authtest::toHex(first).c_str());
  return seen.empty() ? 1 : 0;
}
