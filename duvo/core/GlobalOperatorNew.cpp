// The library's own global operator new and delete, in every form.
//
// Compiled only into the game library (never into a program): the module's
// version script keeps these symbols local, so they serve the library's own
// objects and never replace the host program's allocator. Blocks come from
// calloc and go back to free, so a block the C++ runtime allocated and the
// library frees (or the other way round) still meets a matching allocator.
//
// Allocation failure returns null and never throws. The library is compiled
// with -fcheck-new, so a null result skips the constructor and `new` yields
// null, which the caller tests.

#include <cstdlib>
#include <cstring>
#include <new>

#include "duvo/core/xMemory.h"

namespace {
void* alignedBlock(std::size_t size, std::align_val_t alignment) {
  std::size_t align = static_cast<std::size_t>(alignment);
  if (align < sizeof(void*)) align = sizeof(void*);
  std::size_t rounded = (size + align - 1) / align * align;
  if (rounded == 0) rounded = align;
  void* block = std::aligned_alloc(align, rounded);
  if (block) std::memset(block, 0, rounded);
  return block;
}
}  // namespace

void* operator new(std::size_t size) { return xNewBlock(size); }
void* operator new[](std::size_t size) { return xNewBlock(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return xNewBlock(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return xNewBlock(size); }
void* operator new(std::size_t size, std::align_val_t alignment) { return alignedBlock(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return alignedBlock(size, alignment); }
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return alignedBlock(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return alignedBlock(size, alignment);
}

void operator delete(void* block) noexcept { xMemFree(block); }
void operator delete[](void* block) noexcept { xMemFree(block); }
void operator delete(void* block, std::size_t) noexcept { xMemFree(block); }
void operator delete[](void* block, std::size_t) noexcept { xMemFree(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { xMemFree(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { xMemFree(block); }
void operator delete(void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { std::free(block); }
