#pragma once
// The characters of one movie: 128 buckets by id & 0x7F, entries from a pool.
// UI thread (or the mixer's thread under its lock).

#include <cstdint>

#include "vimbo/core/block_pool.h"
#include "vimbo/core/character_entry.h"

namespace vimbo {

class CharacterDictionary {
 public:
  CharacterDictionary();
  // Releases every entry still held.
  ~CharacterDictionary();
  CharacterDictionary(const CharacterDictionary&) = delete;
  CharacterDictionary& operator=(const CharacterDictionary&) = delete;

  CharacterEntry* Find(uint16_t id) const;
  // A new entry at its bucket's head, or null when the id exists or no block is free.
  CharacterEntry* Define(uint16_t id, MovieStream* movie);
  // Takes every entry of `id` out of the dictionary; each is released as soon as nobody uses it.
  void Free(uint16_t id);
  // Takes one entry out (for a definition that turns out invalid).
  void FreeEntry(CharacterEntry* entry);
  // Every entry out; used when the movie is unloaded (its objects are gone by then).
  void Clear();

  // Use counting by placed objects and cached fills.
  static void Retain(CharacterEntry* entry);
  static void Release(CharacterEntry* entry);

  // Called for each entry just before its block goes back to the pool
  // (bitmap pixels and playing sounds are let go there).
  void (*releaseHook)(CharacterEntry*) = nullptr;

  int Count() const;

 private:
  void Unlink(CharacterEntry* entry);
  static void Destroy(CharacterEntry* entry);

  CharacterEntry* buckets_[128] = {};
  BlockPool pool_;
};

}  // namespace vimbo
