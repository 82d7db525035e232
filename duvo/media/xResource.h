#pragma once
// Resource blocks: movable, zero-filled memory that stays locked for its
// whole life. SrfFileTable::LoadResource hands them out; the caller owns them.

#include <cstdint>

// A new zero-filled block of `size` bytes (0 allowed), or null without memory.
void* xNewResource(uint32_t size);
// Frees a non-null block and sets the caller's pointer to null.
void xFreeResource(void*& block);
// The block's size in bytes (0 for null).
uint32_t xResourceSize(const void* block);
// Reallocates the block to `size` bytes (new bytes zero) and stores the new
// pointer; raises ERR_NO_MEMORY when that fails (the old block stays).
void xResizeResource(void*& block, uint32_t size);
