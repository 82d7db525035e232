#include <gtest/gtest.h>

#include <cstring>

#include "duvo/core/xMemory.h"

namespace {

struct FailureReset {
  ~FailureReset() { xMemFailAfter(-1); }
};

TEST(Memory, BlocksStartZeroFilledAndReused) {
  // Dirty a block, free it, and check that the next ones still start as zeros.
  for (int round = 0; round < 4; ++round) {
    auto* block = static_cast<unsigned char*>(xMemAlloc(4096));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 4096; ++i) ASSERT_EQ(block[i], 0) << "byte " << i;
    std::memset(block, 0xAB, 4096);
    xMemFree(block);
  }
  void* empty = xNewBlock(0);
  EXPECT_NE(empty, nullptr);
  xMemFree(empty);
  xMemFree(nullptr);
}

TEST(Memory, FailureReturnsNullWithoutRaising) {
  FailureReset reset;
  xMemFailAfter(1);
  void* first = xMemAlloc(16);
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(xMemAlloc(16), nullptr);
  EXPECT_EQ(xNewBlock(16), nullptr);
  xMemFailAfter(-1);
  void* again = xMemAlloc(16);
  EXPECT_NE(again, nullptr);
  xMemFree(first);
  xMemFree(again);
}


}  // namespace
