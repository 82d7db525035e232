#include "threads/waitable.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

namespace plat::detail {
namespace {

struct HandleTable {
  std::unordered_map<uintptr_t, std::shared_ptr<Waitable>> objects;
  // Values step by 4 from a high start so they never look like small numbers
  // or null, and are never reused.
  uintptr_t next = 0x10000;
};

HandleTable& table() {
  static HandleTable instance;
  return instance;
}

}  // namespace

WakeDeferringMutex& syncLock() {
  // Never destroyed: detached threads may still signal while the process ends.
  static WakeDeferringMutex* lock = new WakeDeferringMutex();
  return *lock;
}

void Waitable::addWaiter(const std::shared_ptr<Parker>& waiter) { waiters_.push_back(waiter); }

void Waitable::removeWaiter(const std::shared_ptr<Parker>& waiter) {
  auto found = std::find(waiters_.begin(), waiters_.end(), waiter);
  if (found != waiters_.end()) waiters_.erase(found);
}

void Waitable::wakeWaiters() {
  for (const auto& waiter : waiters_) syncLock().unparkAfterUnlock(waiter);
}

HANDLE registerHandle(std::shared_ptr<Waitable> object) {
  std::lock_guard guard(syncLock());
  auto& t = table();
  const uintptr_t value = t.next;
  t.next += 4;
  t.objects.emplace(value, std::move(object));
  return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<Waitable> lookupHandle(HANDLE handle) {
  auto& objects = table().objects;
  auto found = objects.find(reinterpret_cast<uintptr_t>(handle));
  return found == objects.end() ? nullptr : found->second;
}

Waitable* findHandle(HANDLE handle) {
  auto& objects = table().objects;
  auto found = objects.find(reinterpret_cast<uintptr_t>(handle));
  return found == objects.end() ? nullptr : found->second.get();
}

bool unregisterHandle(HANDLE handle) { return table().objects.erase(reinterpret_cast<uintptr_t>(handle)) > 0; }

}  // namespace plat::detail
