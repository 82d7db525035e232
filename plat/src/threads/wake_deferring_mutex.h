#pragma once
// A mutex that holds back the wakes asked for while it is held and makes them
// once it is released. Waking a thread while still holding the lock that
// thread must take next makes it sleep again at once on the lock (two more
// context switches per hand-over); this keeps a hand-over at one.
//
// Meets BasicLockable and Lockable, so std::lock_guard and std::unique_lock
// work with it; waits use Parker, not a condition variable.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "plat/sync.h"
#include "threads/parker.h"

namespace plat::detail {

class WakeDeferringMutex {
 public:
  void lock() {
    mutex_.lock();
    locks_.fetch_add(1, std::memory_order_relaxed);
  }
  bool try_lock() {
    if (!mutex_.try_lock()) return false;
    locks_.fetch_add(1, std::memory_order_relaxed);
    return true;
  }
  // How often the mutex was taken: what it guards cannot have changed while
  // this stays the same, so a result worked out under it may be kept.
  uint64_t timesLocked() const { return locks_.load(std::memory_order_acquire); }
  // Releases the mutex, then makes the wakes held back.
  void unlock();

  // Lock held: unparks the parker once the lock is released.
  void unparkAfterUnlock(const std::shared_ptr<Parker>& parker);
  // Lock held: sets the event once the lock is released (a closed handle is
  // harmless: handles are never reused).
  void setEventAfterUnlock(HANDLE event);

 private:
  struct Wake {
    std::shared_ptr<Parker> parker;
    HANDLE event = nullptr;
  };
  void hold(const std::shared_ptr<Parker>& parker, HANDLE event);
  static void make(const Wake& wake);

  std::mutex mutex_;
  std::atomic<uint64_t> locks_{0};
  // Usually one or two: kept inline, so a hand-over allocates nothing.
  static constexpr size_t kInline = 4;
  Wake inline_[kInline];
  size_t inlineCount_ = 0;
  std::vector<Wake> more_;
};

}  // namespace plat::detail
