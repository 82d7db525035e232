/*
 * Hands out equal blocks from chunks kept in a doubly linked list in order of creation. Each block
 * is preceded by a header naming its chunk, which is how Free finds the free list to return it to.
 * Free blocks are linked through their own first word, so the list needs no extra memory.
 * allocationChunk_ remembers where Alloc looks first, and Free moves it back towards older chunks
 * so that these fill up again first.
 */
#include "vimbo/core/block_pool.h"

#include <cstring>

#include "vimbo/core/player_memory.h"

namespace vimbo {

struct BlockPool::BlockHeader {
  Chunk* chunk;
};

struct BlockPool::Chunk {
  BlockPool* pool;
  Chunk* next;
  Chunk* previous;
  void* freeHead;  // caller part of the first free block; its first word links the next
  uint16_t usedCount;
  uint16_t id;
  unsigned char* Blocks() { return reinterpret_cast<unsigned char*>(this + 1); }
};

namespace {
constexpr size_t kAlign = alignof(std::max_align_t);
size_t RoundUp(size_t n) { return (n + kAlign - 1) / kAlign * kAlign; }
}  // namespace

// The caller part must hold at least a pointer, for the free link. With 16-byte alignment and
// 8-byte pointers, a 20-byte request becomes 32, plus 16 for the header: 48 per block.
BlockPool::BlockPool(size_t blockSize, int blocksPerChunk, bool keepEmptyChunks)
    : callerSize_(RoundUp(blockSize < sizeof(void*) ? sizeof(void*) : blockSize)),
      blocksPerChunk_(blocksPerChunk < 1 ? 1 : blocksPerChunk),
      keepEmptyChunks_(keepEmptyChunks) {
  blockSize_ = RoundUp(sizeof(BlockHeader)) + callerSize_;
}

BlockPool::~BlockPool() {
  while (first_) RemoveChunk(first_);
}

BlockPool::Chunk* BlockPool::AddChunk() {
  size_t header = RoundUp(sizeof(Chunk));
  auto* memory = static_cast<unsigned char*>(PlayerAlloc(header + blockSize_ * blocksPerChunk_));
  if (!memory) return nullptr;
  auto* chunk = reinterpret_cast<Chunk*>(memory);
  chunk->pool = this;
  chunk->next = nullptr;
  chunk->previous = last_;
  chunk->usedCount = 0;
  chunk->id = nextChunkId_++;
  if (last_) last_->next = chunk; else first_ = chunk;
  last_ = chunk;
  // Thread the blocks in address order.
  unsigned char* blocks = memory + header;
  void* head = nullptr;
  // Going from the last block to the first leaves the lowest address at the head of the list.
  for (int i = blocksPerChunk_ - 1; i >= 0; --i) {
    unsigned char* block = blocks + blockSize_ * i;
    reinterpret_cast<BlockHeader*>(block)->chunk = chunk;
    void* callerPart = block + RoundUp(sizeof(BlockHeader));
    std::memcpy(callerPart, &head, sizeof head);
    head = callerPart;
  }
  chunk->freeHead = head;
  return chunk;
}

void BlockPool::RemoveChunk(Chunk* chunk) {
  if (chunk->previous) chunk->previous->next = chunk->next; else first_ = chunk->next;
  if (chunk->next) chunk->next->previous = chunk->previous; else last_ = chunk->previous;
  // The new choice may be full or null; Alloc checks for both.
  if (allocationChunk_ == chunk) allocationChunk_ = first_;
  PlayerFree(chunk);
}

void* BlockPool::Alloc() {
  if (!allocationChunk_ || !allocationChunk_->freeHead) {
    allocationChunk_ = nullptr;
    for (Chunk* c = first_; c; c = c->next) {
      if (c->freeHead) {
        allocationChunk_ = c;
        break;
      }
    }
    if (!allocationChunk_) allocationChunk_ = AddChunk();
    if (!allocationChunk_) return nullptr;
  }
  Chunk* chunk = allocationChunk_;
  void* block = chunk->freeHead;
  // The link must be read before the fill below overwrites it.
  std::memcpy(&chunk->freeHead, block, sizeof(void*));
  ++chunk->usedCount;
  std::memset(block, 0xAB, callerSize_);
  return block;
}

void BlockPool::Free(void* block) {
  if (!block) return;
  auto* header = reinterpret_cast<BlockHeader*>(static_cast<unsigned char*>(block) - RoundUp(sizeof(BlockHeader)));
  Chunk* chunk = header->chunk;
  if (!chunk || chunk->pool != this) return;
  std::memset(block, 0xBA, callerSize_);
  // Written after the fill, which would otherwise wipe the link.
  std::memcpy(block, &chunk->freeHead, sizeof(void*));
  chunk->freeHead = block;
  --chunk->usedCount;
  if (chunk->usedCount == 0 && !keepEmptyChunks_) {
    RemoveChunk(chunk);
    // The chunk's memory is gone, so its id can't be read below.
    return;
  }
  if (!allocationChunk_ || chunk->id < allocationChunk_->id) allocationChunk_ = chunk;
}

int BlockPool::ChunkCount() const {
  int n = 0;
  for (Chunk* c = first_; c; c = c->next) ++n;
  return n;
}

int BlockPool::ChunkIdOf(const void* block) const {
  if (!block) return -1;
  auto* header = reinterpret_cast<const BlockHeader*>(static_cast<const unsigned char*>(block) - RoundUp(sizeof(BlockHeader)));
  return header->chunk && header->chunk->pool == this ? header->chunk->id : -1;
}

}  // namespace vimbo
