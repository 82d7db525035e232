#include <gtest/gtest.h>

#include "AuthTestSupport.h"
#include "crypt/RandomGenerator.h"

using ZEVCryptMini::RandomGenerator;

TEST(RandomGenerator, FixedSeedMatchesIndependentAnswer) {
  const auto rows = authtest::knownAnswers("random");
  ASSERT_EQ(rows.size(), 1u);
  RandomGenerator generator(authtest::fromHex(rows[0][1]));
  const authtest::Bytes want = authtest::fromHex(rows[0][2]);
  // Drawn in uneven pieces: block boundaries must not matter.
  authtest::Bytes got(want.size());
  generator.NextBytes(got.data(), 3);
  generator.NextBytes(got.data() + 3, 17);
  generator.NextBytes(got.data() + 20, got.size() - 20);
  EXPECT_EQ(authtest::toHex(got), rows[0][2]);
  EXPECT_EQ(std::to_string(generator.Counter()), rows[0][3]);
}

TEST(RandomGenerator, SeventeenBytesUseTwoBlocks) {
  RandomGenerator generator(authtest::bytesOf("seed"));
  const uint64_t before = generator.Counter();
  uint8_t out[17];
  generator.NextBytes(out, sizeof out);
  EXPECT_EQ(generator.Counter(), before + 2);
}

TEST(RandomGenerator, ReseedChangesTheStream) {
  RandomGenerator a(authtest::bytesOf("seed")), b(authtest::bytesOf("seed"));
  b.Reseed(authtest::bytesOf("more"));
  uint8_t x[16], y[16];
  a.NextBytes(x, 16);
  b.NextBytes(y, 16);
  EXPECT_NE(authtest::toHex(authtest::Bytes(x, x + 16)), authtest::toHex(authtest::Bytes(y, y + 16)));
}

TEST(RandomGenerator, GeneratorsMadeTogetherDiffer) {
  RandomGenerator a, b;
  uint8_t x[32], y[32];
  a.NextBytes(x, 32);
  b.NextBytes(y, 32);
  EXPECT_NE(authtest::toHex(authtest::Bytes(x, x + 32)), authtest::toHex(authtest::Bytes(y, y + 32)));
}
