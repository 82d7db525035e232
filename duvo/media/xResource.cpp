/*
 * Stores each block's size in a header in front of the bytes it hands out, so the other functions
 * accept only pointers that xNewResource returned, or null.
 */
#include "duvo/media/xResource.h"

#include <cstdlib>
#include <cstring>

#include "duvo/core/xError.h"
#include "duvo/core/xErrorCodes.h"

namespace {

// The size lives just before the caller's bytes; 16 keeps them aligned.
constexpr size_t kHeader = 16;

uint8_t* base(const void* block) { return static_cast<uint8_t*>(const_cast<void*>(block)) - kHeader; }

}  // namespace

void* xNewResource(uint32_t size) {
  // One zero byte beyond the requested size is allocated but not counted: asking for 10 bytes
  // takes 27.
  auto* raw = static_cast<uint8_t*>(std::calloc(1, kHeader + size + 1));
  if (raw == nullptr) return nullptr;
  std::memcpy(raw, &size, sizeof size);
  return raw + kHeader;
}

void xFreeResource(void*& block) {
  if (block == nullptr) return;
  std::free(base(block));
  block = nullptr;
}

uint32_t xResourceSize(const void* block) {
  if (block == nullptr) return 0;
  uint32_t size;
  std::memcpy(&size, base(block), sizeof size);
  return size;
}

void xResizeResource(void*& block, uint32_t size) {
  uint32_t old = xResourceSize(block);
  void* fresh = xNewResource(size);
  if (fresh == nullptr) {
    xThrow(ERR_NO_MEMORY);
    return;
  }
  // Shrinking cuts the tail off; growing leaves the new bytes zero.
  if (block != nullptr) std::memcpy(fresh, block, old < size ? old : size);
  xFreeResource(block);
  block = fresh;
}
