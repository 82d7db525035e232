// Handle table of the drawing objects.
#include "gfx/GdiObjects.h"

#include <unordered_map>

namespace plat::gfx {
namespace {

// Keeps one process-wide map from integer handles to shared objects, and each function that
// touches it takes the recursive lock itself, so callers may already hold it. Finding returns a
// shared reference, so an object outlives its removal while someone still holds it.
struct Table {
  std::unordered_map<uintptr_t, std::shared_ptr<GdiObject>> objects;
  uintptr_t next = 0x10000;
};

// Never destroyed: threads may still draw while the process exits.
Table& table() {
  static Table* t = new Table;
  return *t;
}

}  // namespace

std::recursive_mutex& gdiLock() {
  static auto* m = new std::recursive_mutex;
  return *m;
}

HGDIOBJ addObject(std::shared_ptr<GdiObject> object) {
  std::lock_guard lock(gdiLock());
  uintptr_t id = table().next;
  // The counter only rises: the first ids are 0x10000, 0x10010, 0x10020.
  table().next += 16;
  table().objects.emplace(id, std::move(object));
  return reinterpret_cast<HGDIOBJ>(id);
}

std::shared_ptr<GdiObject> findObject(HGDIOBJ handle) {
  std::lock_guard lock(gdiLock());
  auto it = table().objects.find(reinterpret_cast<uintptr_t>(handle));
  return it == table().objects.end() ? nullptr : it->second;
}

bool removeObject(HGDIOBJ handle) {
  std::lock_guard lock(gdiLock());
  return table().objects.erase(reinterpret_cast<uintptr_t>(handle)) > 0;
}

}  // namespace plat::gfx
