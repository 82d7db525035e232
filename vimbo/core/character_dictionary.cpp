/*
 * Owns a movie's characters, from definition until both the dictionary and the last user have let
 * go. FreeEntry and Release each destroy an entry only if the other condition already holds, so a
 * freed id can be defined again while its old entry is still in use. Destroy is static and reaches
 * the pool through entry->movie, so Define must be given the movie that owns this dictionary.
 */
#include "vimbo/core/character_dictionary.h"

#include <new>

#include "vimbo/core/movie_stream.h"
#include "vimbo/core/player_memory.h"

namespace vimbo {

CharacterDictionary::CharacterDictionary() : pool_(sizeof(CharacterEntry), 32, true) {}

CharacterDictionary::~CharacterDictionary() { Clear(); }

CharacterEntry* CharacterDictionary::Find(uint16_t id) const {
  for (CharacterEntry* e = buckets_[id & 0x7F]; e; e = e->next)
    if (static_cast<uint16_t>(e->id) == id) return e;
  return nullptr;
}

CharacterEntry* CharacterDictionary::Define(uint16_t id, MovieStream* movie) {
  if (Find(id)) return nullptr;
  void* block = pool_.Alloc();
  if (!block) return nullptr;
  auto* entry = new (block) CharacterEntry();
  entry->id = static_cast<int16_t>(id);
  entry->movie = movie;
  entry->next = buckets_[id & 0x7F];
  buckets_[id & 0x7F] = entry;
  return entry;
}

void CharacterDictionary::Unlink(CharacterEntry* entry) {
  CharacterEntry** link = &buckets_[static_cast<uint16_t>(entry->id) & 0x7F];
  while (*link && *link != entry) link = &(*link)->next;
  if (*link) *link = entry->next;
  entry->next = nullptr;
  entry->inDictionary = false;
}

void CharacterDictionary::Destroy(CharacterEntry* entry) {
  MovieStream* movie = entry->movie;
  CharacterDictionary* dictionary = movie ? &movie->dictionary : nullptr;
  // The hook runs first, while the entry's bitmap and shape records are still there.
  if (dictionary && dictionary->releaseHook) dictionary->releaseHook(entry);
  if (entry->bitmap.HasPixels()) {
    // Must come before the bitmap's Destroy, which resets width and height to 0.
    if (movie) movie->bitmapPixels -= int64_t{entry->bitmap.width} * entry->bitmap.height;
    entry->bitmap.Destroy();
  }
  if (entry->shapeRecords) {
    if (movie) movie->shapeRecordBytes -= entry->shapeRecordBytes;
    PlayerFree(entry->shapeRecords);
  }
  entry->~CharacterEntry();
  if (dictionary) dictionary->pool_.Free(entry);
}

void CharacterDictionary::FreeEntry(CharacterEntry* entry) {
  if (!entry || !entry->inDictionary) return;
  Unlink(entry);
  if (entry->useCount <= 0) Destroy(entry);
}

void CharacterDictionary::Free(uint16_t id) {
  while (CharacterEntry* entry = Find(id)) FreeEntry(entry);
}

void CharacterDictionary::Clear() {
  for (auto& head : buckets_) {
    while (head) FreeEntry(head);
  }
}

void CharacterDictionary::Retain(CharacterEntry* entry) {
  if (entry) ++entry->useCount;
}

void CharacterDictionary::Release(CharacterEntry* entry) {
  if (!entry) return;
  // An entry still in the dictionary stays at zero uses, ready to be placed again.
  if (--entry->useCount <= 0 && !entry->inDictionary) Destroy(entry);
}

int CharacterDictionary::Count() const {
  int n = 0;
  for (CharacterEntry* head : buckets_)
    for (CharacterEntry* e = head; e; e = e->next) ++n;
  return n;
}

}  // namespace vimbo
