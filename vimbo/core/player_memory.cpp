/*
 * Serves allocations from malloc, with an atomic countdown that can make them fail on demand.
 */
#include "vimbo/core/player_memory.h"

#include <atomic>
#include <cstdlib>

namespace vimbo {
namespace {
std::atomic<long> allocationsLeft{-1};
}  // namespace

void* PlayerAlloc(size_t bytes) {
  if (allocationsLeft.load(std::memory_order_relaxed) >= 0) {
    // With a count of 2, two calls pass and the third finds 0; the store undoes the step to -1,
    // which would lift the limit.
    if (allocationsLeft.fetch_sub(1) <= 0) {
      allocationsLeft.store(0);
      return nullptr;
    }
  }
  return std::malloc(bytes ? bytes : 1);
}

void PlayerFree(void* memory) { std::free(memory); }

void SetPlayerAllocFailAfter(long count) { allocationsLeft.store(count < 0 ? -1 : count); }

}  // namespace vimbo
