#pragma once
// The player's one allocate/free pair. Every allocation of the player (and of
// the libraries inside it) goes through here, so a test can make it fail.
//
// Naming in vimbo/core: types and functions carry the names of the player's
// design (PascalCase: FixedMul, TagReader::ReadBits); fields are camelCase.

#include <cstddef>
#include <new>
#include <utility>

namespace vimbo {

// Returns `bytes` of uninitialised memory, or null. Thread-safe.
void* PlayerAlloc(size_t bytes);

// Frees memory from PlayerAlloc; null is ignored. Thread-safe.
void PlayerFree(void* memory);

// Test hook: the next `count` allocations succeed, then every one fails until
// reset with a negative count (the default: never fail).
void SetPlayerAllocFailAfter(long count);

// Constructs a T in PlayerAlloc memory; null when the allocation fails.
template <typename T, typename... Args>
T* PlayerNew(Args&&... args) {
  void* memory = PlayerAlloc(sizeof(T));
  if (!memory) return nullptr;
  return new (memory) T(std::forward<Args>(args)...);
}

// Destroys and frees an object made by PlayerNew; null is ignored.
template <typename T>
void PlayerDelete(T* object) {
  if (!object) return;
  object->~T();
  PlayerFree(object);
}

}  // namespace vimbo
