#include "duvo/core/xMemory.h"

#include <atomic>
#include <cstdlib>

namespace {
// Allocations left before the injected failure; negative means never fail.
std::atomic<long> allocationsBeforeFailure{-1};

bool injectedFailure() {
  long left = allocationsBeforeFailure.load(std::memory_order_relaxed);
  if (left < 0) return false;
  if (left == 0) return true;
  allocationsBeforeFailure.store(left - 1, std::memory_order_relaxed);
  return false;
}
}  // namespace

void* xMemAlloc(size_t size) {
  if (injectedFailure()) return nullptr;
  // calloc/free rather than the C++ runtime, so blocks can cross between the
  // library's and the runtime's allocations without a mismatch.
  return std::calloc(1, size == 0 ? 1 : size);
}

void xMemFree(void* block) { std::free(block); }

void* xNewBlock(size_t size) { return xMemAlloc(size); }

void xMemFailAfter(long count) { allocationsBeforeFailure.store(count, std::memory_order_relaxed); }
