#pragma once
// One thread's place to sleep while it waits for a condition another thread
// changes: a 32-bit word the owner sleeps on (a Linux futex) until a waker
// moves it. Unlike a condition variable it needs no mutex of its own, so a
// waker may unpark a thread after releasing the lock that guards the
// condition, and the woken thread never runs straight into that lock.
//
// The protocol: the owner takes a ticket while it holds the condition's
// lock, releases the lock and sleeps on the ticket; a waker that changes the
// condition under the lock calls unpark (at once or after releasing it).
// A sleep ends early when the word moved since the ticket was taken, so no
// wake between the two is lost. Sleeps may also end spuriously: callers
// check their condition again.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

namespace plat::detail {

class Parker {
 public:
  using Clock = std::chrono::steady_clock;

  // The calling thread's parker, made on first use; shared, so a waker can
  // keep it alive until its wake is made.
  static const std::shared_ptr<Parker>& current();

  // Owner, with the condition's lock held.
  uint32_t ticket() const { return word_.load(std::memory_order_relaxed); }
  // Owner, without the lock: sleeps while the word still holds the ticket,
  // at most until the deadline (null: no limit).
  void sleep(uint32_t ticket, const Clock::time_point* deadline);
  // The same sleep, which also ends when `descriptor` becomes readable (the
  // thread's asynchronous sockets); true when it did.
  bool sleepOrReadable(uint32_t ticket, int descriptor, const Clock::time_point* deadline);
  // Any thread: ends the owner's current sleep, or its next one whose ticket
  // was taken before this call.
  void unpark();

  ~Parker();

 private:
  int wakeDescriptor();

  std::atomic<uint32_t> word_{0};
  // Set while the owner sleeps in poll rather than on the word: wakers then
  // write the event descriptor instead.
  std::atomic<bool> polling_{false};
  std::atomic<int> wakeFd_{-1};
};

}  // namespace plat::detail
