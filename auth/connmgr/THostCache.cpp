/*
 * Remembers name-to-address lookups in a small fixed table, searched linearly, with ages measured
 * against the time the caller passes in.
 */
#include "THostCache.h"

#include <cstring>
#include <strings.h>

namespace connmgr {

bool THostCache::Find(const char* name, uint32_t now, uint32_t* address) const {
  for (const Entry& e : entries_) {
    // Unsigned subtraction survives a clock wrap: stored 0xFFFFFF00 and now 0x100 give an age of
    // 512.
    if (e.name[0] && strcasecmp(e.name, name) == 0 && now - e.stored < kMaxAgeMs) {
      *address = e.address;
      return true;
    }
  }
  return false;
}

void THostCache::Store(const char* name, uint32_t address, uint32_t now) {
  if (std::strlen(name) > size_t(kNameSize - 1)) return;
  Entry* target = nullptr;
  for (Entry& e : entries_) {
    if (e.name[0] && strcasecmp(e.name, name) == 0) {
      target = &e;
      break;
    }
  }
  if (!target) {
    target = &entries_[0];
    // Unused entries hold stored 0, so they go before later-stamped ones.
    for (Entry& e : entries_) {
      if (e.stored < target->stored) target = &e;
    }
  }
  std::strcpy(target->name, name);
  target->address = address;
  target->stored = now;
}

}  // namespace connmgr
