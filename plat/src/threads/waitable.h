#pragma once
// The objects behind waitable handles and the table that hands them out.
//
// One process-wide lock guards the state of every waitable object, so a wait
// on several objects sees (and takes) them all at one moment. Each waiting
// thread parks on its own condition variable, registered with every object it
// waits on; signalling wakes only those waiters.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "plat/sync.h"

namespace plat::detail {

std::mutex& syncLock();

class Waitable {
 public:
  virtual ~Waitable() = default;
  // Both called with syncLock held.
  virtual bool isSignalled() const = 0;
  // Takes the signal for one satisfied waiter (clear an auto-reset event, count a semaphore down).
  virtual void take() {}

  void addWaiter(std::condition_variable* waiter);
  void removeWaiter(std::condition_variable* waiter);
  // Wakes the registered waiters; syncLock held.
  void wakeWaiters();

 private:
  std::vector<std::condition_variable*> waiters_;
};

// Enters an object into the table; null when the table refuses (never in practice).
HANDLE registerHandle(std::shared_ptr<Waitable> object);
// The object of a live handle, or null; syncLock held.
std::shared_ptr<Waitable> lookupHandle(HANDLE handle);
template <typename T>
std::shared_ptr<T> lookupHandleAs(HANDLE handle) {
  return std::dynamic_pointer_cast<T>(lookupHandle(handle));
}
// Removes a handle; false when it was not live. syncLock held.
bool unregisterHandle(HANDLE handle);

}  // namespace plat::detail
