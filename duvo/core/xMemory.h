#pragma once
// The game library's one allocator. Every block starts zero-filled and keeps
// its address for its whole life; the allocator never raises.

#include <cstddef>

// Returns a zero-filled block of `size` bytes (at least one byte), or null
// when the allocation fails. Free it with xMemFree.
void* xMemAlloc(size_t size);

// Frees a block from xMemAlloc or xNewBlock; null does nothing.
void xMemFree(void* block);

// The library's allocation entry (the same as xMemAlloc); the global operator
// new of the library and the resource, drawing and sprite code use it.
void* xNewBlock(size_t size);

// Test seam: the next `count` allocations succeed, every later one fails
// until the seam is reset with a negative count (the default).
void xMemFailAfter(long count);
