/*
 * Checks the player's block pool, its allocation failure switch and the debug trace. Blocks come
 * from chunks of a fixed count, and the fill bytes show whether a block is fresh or freed. The
 * failure switch outlives the call that sets it, so it must be turned off again with -1.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "vimbo/core/block_pool.h"
#include "vimbo/core/character_entry.h"
#include "vimbo/core/debug_trace.h"
#include "vimbo/core/player_memory.h"
#include "tests/vimbo/test_host.h"

namespace vimbo {
namespace {

// Note that n is the end offset, not a count from the start offset.
bool Filled(const void* p, size_t from, size_t n, unsigned char value) {
  auto* b = static_cast<const unsigned char*>(p);
  for (size_t i = from; i < n; ++i)
    if (b[i] != value) return false;
  return true;
}

TEST(BlockPool, FillsAndReusesOldestChunkFirst) {
  BlockPool pool(sizeof(CharacterEntry), 32);
  std::vector<void*> blocks;
  // One block more than a chunk holds, so blocks[32] opens the second chunk.
  for (int i = 0; i < 33; ++i) blocks.push_back(pool.Alloc());
  EXPECT_TRUE(Filled(blocks[0], 0, sizeof(CharacterEntry), 0xAB));
  EXPECT_EQ(pool.ChunkCount(), 2);
  EXPECT_EQ(pool.ChunkIdOf(blocks[32]), 1);
  for (void* b : blocks) pool.Free(b);
  // The first pointer's worth of bytes is left out of the check.
  EXPECT_TRUE(Filled(blocks[5], sizeof(void*), sizeof(CharacterEntry), 0xBA));
  EXPECT_EQ(pool.ChunkCount(), 2);
  void* next = pool.Alloc();
  EXPECT_EQ(pool.ChunkIdOf(next), 0);
  pool.Free(next);
}

TEST(BlockPool, ForeignBlocksAndOutOfMemory) {
  BlockPool a(16, 4), b(16, 4);
  void* fromB = b.Alloc();
  a.Free(fromB);  // ignored
  EXPECT_EQ(b.ChunkIdOf(fromB), 0);
  SetPlayerAllocFailAfter(0);
  BlockPool c(16, 4);
  EXPECT_EQ(c.Alloc(), nullptr);
  SetPlayerAllocFailAfter(-1);
  EXPECT_NE(c.Alloc(), nullptr);
  b.Free(fromB);
}

TEST(DebugTrace, GoesToThePlatformSinkCut) {
  test::TestHost host;  // installs a recording sink
  DebugTrace("Skipped %i frames\n", 3);
  std::string longText(700, 'x');
  DebugTrace("%s", longText.c_str());
  ASSERT_EQ(host.events.size(), 2u);
  EXPECT_EQ(host.events[0], "trace Skipped 3 frames");
  // Six characters of "trace " and the text cut to 511.
  EXPECT_EQ(host.events[1].size(), 6u + 511u);
}

}  // namespace
}  // namespace vimbo
