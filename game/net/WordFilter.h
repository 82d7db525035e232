#pragma once
// The list of filtered words for clean rooms, loaded once from the filter's
// text resource. Entries are lower-cased; a leading and/or trailing star is a
// wildcard. Game thread only (one global list).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "duvo/core/xAllocator.h"

namespace WordFilter {
constexpr int32_t kDefaultResourceId = 1000;

// Where Load gets the resource's bytes: true with the data filled, false
// when the resource or its file is missing. Installed by the game client
// (the resource manager); tests install bytes in memory.
using ResourceSource = std::function<bool(int32_t id, xVector<uint8_t>* data)>;
void SetResourceSource(ResourceSource source);

// Loads the list (id 0 means 1000). Raises 3 when the resource is missing,
// its header does not fit it, or the checksum differs (the list is cleared).
void Load(int32_t resourceId);
// Loads from bytes directly; false on a bad header or checksum (list cleared).
bool LoadFromBytes(const uint8_t* data, size_t size);
void Clear();
// 1 when no word passes the filter, else 0 with the first filtered word in
// buffer (zeroed first, cut to size - 1).
int CheckSentence(const char* text, char* buffer, int size);
// 1 when the word passes, 0 when an entry matches.
int CheckWord(const char* word);
size_t EntryCount();
}  // namespace WordFilter
