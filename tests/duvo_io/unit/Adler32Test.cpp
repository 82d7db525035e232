#include "duvo/io/Adler32.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// The definition, a byte at a time, both sums reduced after every byte.
uint32_t ByTheRule(uint32_t adler, const uint8_t* p, size_t length) {
  uint32_t a = adler & 0xFFFF, b = adler >> 16;
  for (size_t i = 0; i < length; ++i) {
    a = (a + p[i]) % 65521;
    b = (b + a) % 65521;
  }
  return b << 16 | a;
}

std::vector<uint8_t> RandomBytes(size_t size, uint32_t seed) {
  std::vector<uint8_t> bytes(size);
  for (uint8_t& byte : bytes) {
    seed = seed * 1664525u + 1013904223u;
    byte = static_cast<uint8_t>(seed >> 24);
  }
  return bytes;
}

// Runs each case with the processor's instructions and without them.
class Adler32Test : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (!Adler32UseProcessorInstructions(GetParam()) && GetParam()) GTEST_SKIP() << "no AVX2 on this processor, or ZEV_PORTABLE_CODE=1";
  }
  void TearDown() override { Adler32UseProcessorInstructions(true); }
};

TEST_P(Adler32Test, PublishedValues) {
  const struct {
    std::string text;
    uint32_t value;
  } cases[] = {{"", 0x00000001}, {"a", 0x00620062}, {"abc", 0x024D0127}, {"Wikipedia", 0x11E60398}};
  for (const auto& c : cases) EXPECT_EQ(Adler32Update(kAdler32Start, c.text.data(), c.text.size()), c.value) << c.text;
}

// Every length up to a few vector runs, from every alignment, from start
// values that are not the initial one.
TEST_P(Adler32Test, EveryLengthAndAlignmentAsTheRule) {
  const std::vector<uint8_t> bytes = RandomBytes(700, 7);
  const uint32_t starts[] = {kAdler32Start, 0xFFF0FFF0, 0x12345678 % 65521 | (40000u << 16)};
  for (uint32_t start : starts) {
    for (size_t offset = 0; offset < 32; ++offset) {
      for (size_t length = 0; offset + length <= 600; ++length) {
        ASSERT_EQ(Adler32Update(start, bytes.data() + offset, length), ByTheRule(start, bytes.data() + offset, length))
            << "start " << start << " offset " << offset << " length " << length;
      }
    }
  }
}

// The largest sums: bytes of 255 from sums one below the modulus, over many
// reductions of either path.
TEST_P(Adler32Test, LargestSumsDoNotOverflow) {
  const std::vector<uint8_t> full(3 << 20, 0xFF);
  const uint32_t start = 65520u << 16 | 65520u;
  for (size_t length : {size_t{5552}, size_t{5553}, size_t{8192}, size_t{8193}, full.size()})
    EXPECT_EQ(Adler32Update(start, full.data(), length), ByTheRule(start, full.data(), length)) << length;
}

// A value carried across pieces equals the value of the whole, wherever the
// data is cut.
TEST_P(Adler32Test, PiecesGiveTheWholeValue) {
  const std::vector<uint8_t> bytes = RandomBytes(100003, 99);
  const uint32_t whole = ByTheRule(kAdler32Start, bytes.data(), bytes.size());
  for (size_t cut = 0; cut <= bytes.size(); cut += 997) {
    const uint32_t first = Adler32Update(kAdler32Start, bytes.data(), cut);
    EXPECT_EQ(Adler32Update(first, bytes.data() + cut, bytes.size() - cut), whole) << cut;
  }
}

INSTANTIATE_TEST_SUITE_P(BothPaths, Adler32Test, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "ProcessorInstructions" : "ByteByByte";
                         });

}  // namespace
