/*
 * Checks the allocator's promises by making it fail on demand: blocks arrive zeroed, direct calls
 * answer a failure with null, and containers and strings raise ERR_NO_MEMORY instead.
 * xMemFailAfter sets the failure point for the whole process, so a test that uses it must switch
 * it off again.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "duvo/core/xAllocator.h"
#include "duvo/core/xError.h"
#include "duvo/core/xErrorCodes.h"
#include "duvo/core/xMemory.h"

namespace {

struct FailureReset {
  // Runs even when an ASSERT leaves the test early; otherwise later allocations would keep
  // failing.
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
  // One more allocation succeeds, then the rest fail: the first 16 bytes arrive, the next two
  // requests return null.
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

// The library's containers and strings never see a null block: running out
// of memory raises 1 through the frames, and what was there stays intact.
TEST(Memory, ContainersAndStringsRaiseErrorOneWhenMemoryRunsOut) {
  FailureReset reset;
  xString text("short");
  xVector<int> numbers(3, 7);
  xMap<int, xString> names;
  names[1] = "one";
  xMemFailAfter(0);
  EXPECT_EQ(xGuard([&] { text.append(200, 'x'); }), ERR_NO_MEMORY);
  EXPECT_EQ(xGuard([&] { numbers.resize(1000); }), ERR_NO_MEMORY);
  EXPECT_EQ(xGuard([&] { names[2] = "two"; }), ERR_NO_MEMORY);
  // Asks for 2^28 ints, about 1 GiB with 4-byte ints, and must fail with the same code as the
  // small requests.
  EXPECT_EQ(xGuard([&] { numbers.reserve(size_t{1} << 28); }), ERR_NO_MEMORY);
  xMemFailAfter(-1);
  EXPECT_EQ(text, "short");
  EXPECT_EQ(numbers, xVector<int>(3, 7));
  EXPECT_EQ(names.size(), 1u);
  EXPECT_EQ(xToString(-1234567890123LL), "-1234567890123");
}

TEST(Memory, OutsideEveryFrameTheRaiseStillLeavesTheCall) {
  FailureReset reset;
  // With no xGuard frame open, the raise reaches the test's own catch as a C++ exception.
  ASSERT_EQ(xErrorFrameDepth(), 0);
  xMemFailAfter(0);
  bool raised = false;
  try {
    xString text(100, 'x');
  } catch (const xErrorRaise& raise) {
    raised = raise.code == ERR_NO_MEMORY;
  }
  EXPECT_TRUE(raised);
  EXPECT_EQ(xErrorCode, ERR_NO_MEMORY);
  // Catching the exception leaves the global code set, so it is cleared by hand for later tests.
  xErrorCode = 0;
}

}  // namespace
