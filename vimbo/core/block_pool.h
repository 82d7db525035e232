#pragma once
// Fixed-size blocks carved out of larger chunks, for the small records that
// come and go by the hundred. Not thread-safe: the owner serialises use.

#include <cstddef>
#include <cstdint>

namespace vimbo {

class BlockPool {
 public:
  // No chunk is made until the first Alloc.
  BlockPool(size_t blockSize, int blocksPerChunk, bool keepEmptyChunks = true);
  // Frees every chunk, used blocks included.
  ~BlockPool();
  BlockPool(const BlockPool&) = delete;
  BlockPool& operator=(const BlockPool&) = delete;

  // A block filled with 0xAB, or null when no chunk can be made.
  void* Alloc();
  // Returns a block of this pool (filled with 0xBA); null and foreign blocks are ignored.
  void Free(void* block);

  int ChunkCount() const;
  // Id (creation order, from 0) of the chunk holding `block`, or -1.
  int ChunkIdOf(const void* block) const;

 private:
  struct Chunk;
  struct BlockHeader;
  Chunk* AddChunk();
  void RemoveChunk(Chunk* chunk);

  size_t blockSize_;  // caller's size plus the header
  size_t callerSize_;
  int blocksPerChunk_;
  bool keepEmptyChunks_;
  Chunk* first_ = nullptr;
  Chunk* last_ = nullptr;
  Chunk* allocationChunk_ = nullptr;
  uint16_t nextChunkId_ = 0;
};

}  // namespace vimbo
