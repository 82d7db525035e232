#pragma once
// The objects behind waitable handles and the table that hands them out.
//
// One process-wide lock guards the state of every waitable object, so a wait
// on several objects sees (and takes) them all at one moment. Each waiting
// thread sleeps on its own parker, registered with every object it waits on;
// signalling wakes only those waiters, once the lock is released.

#include <memory>
#include <type_traits>
#include <typeinfo>
#include <mutex>
#include <vector>

#include "plat/sync.h"
#include "threads/parker.h"
#include "threads/wake_deferring_mutex.h"

namespace plat::detail {

WakeDeferringMutex& syncLock();

class Waitable {
 public:
  virtual ~Waitable() = default;
  // Both called with syncLock held.
  virtual bool isSignalled() const = 0;
  // Takes the signal for one satisfied waiter (clear an auto-reset event, count a semaphore down).
  virtual void take() {}

  void addWaiter(const std::shared_ptr<Parker>& waiter);
  void removeWaiter(const std::shared_ptr<Parker>& waiter);
  // Wakes the registered waiters once syncLock, held now, is released.
  void wakeWaiters();

 private:
  std::vector<std::shared_ptr<Parker>> waiters_;
};

// Enters an object into the table; null when the table refuses (never in practice).
HANDLE registerHandle(std::shared_ptr<Waitable> object);
// The object of a live handle, or null; syncLock held.
std::shared_ptr<Waitable> lookupHandle(HANDLE handle);
// The same, without taking a reference: valid while syncLock stays held.
Waitable* findHandle(HANDLE handle);
// The object of a live handle of kind T, or null; valid while syncLock stays held.
template <typename T>
T* lookupHandleAs(HANDLE handle) {
  // The kinds are final, so comparing the exact type is the whole check.
  static_assert(std::is_final_v<T>);
  Waitable* object = findHandle(handle);
  return object && typeid(*object) == typeid(T) ? static_cast<T*>(object) : nullptr;
}
// Removes a handle; false when it was not live. syncLock held.
bool unregisterHandle(HANDLE handle);

}  // namespace plat::detail
