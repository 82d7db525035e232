/*
 * Places header and payload in a single malloc block, so one free at the last Release returns
 * both.
 */
#include "TMessageBlock.h"

#include <cstdlib>
#include <new>

namespace connmgr {

TMessageBlock* TMessageBlock::Create(int payloadLength, uint16_t connectionIndex, uint32_t now) {
  if (payloadLength < 0) return nullptr;
  void* memory = std::malloc(sizeof(TMessageBlock) + size_t(payloadLength) + 1);
  if (!memory) return nullptr;
  auto* block = new (memory) TMessageBlock();
  block->connectionIndex_ = connectionIndex;
  block->creationTime_ = now;
  block->payloadLength_ = payloadLength;
  block->payload_ = reinterpret_cast<uint8_t*>(block + 1);
  return block;
}

void TMessageBlock::Release() {
  // fetch_sub returns the count before the decrement: 1 means this caller held the last reference.
  if (refCount_.fetch_sub(1) == 1) {
    this->~TMessageBlock();
    std::free(this);
  }
}

}  // namespace connmgr
