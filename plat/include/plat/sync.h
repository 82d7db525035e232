#pragma once
// Synchronisation: waitable handles (events, semaphores, threads), waits on
// one or several of them, recursive critical sections and atomic counters.
//
// Every waitable object is a HANDLE that plat hands out and checks on each use;
// a closed or never-issued handle is refused (the call fails, nothing is
// dereferenced) and handle values are never reused within the process.
// All calls are thread-safe. A thread handle (plat/thread.h) is a HANDLE too:
// it becomes signalled when the thread has ended.
//
// A message queue that wants to wake a waiting thread can own an auto-reset
// event and set it on post; waiting on that event plus other handles then
// gives a "wait for a message or an object" loop.

#include <cstdint>
#include <mutex>

#include "plat/types.h"

namespace plat {

struct HandleTag;
// A waitable object: compared, stored and passed, never dereferenced by callers.
using HANDLE = HandleTag*;

constexpr DWORD INFINITE = 0xFFFFFFFF;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 0x102;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
// Most handles one wait may name.
constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;

// Creates an event; manual-reset events stay signalled until reset, auto-reset
// events release exactly one waiter and clear themselves. Null on failure.
[[nodiscard]] HANDLE createEvent(bool manualReset, bool initiallySignalled);
// Signals / clears an event. False for a handle that is not a live event.
bool setEvent(HANDLE event);
bool resetEvent(HANDLE event);

// Creates a counting semaphore (0 <= initialCount <= maximumCount, maximumCount > 0);
// null when the counts are out of range. Each satisfied wait takes one count.
[[nodiscard]] HANDLE createSemaphore(LONG initialCount, LONG maximumCount);
// Adds releaseCount (> 0) to the count; fails, changing nothing, when the sum
// would pass the maximum. The count before the release goes to *previousCount.
bool releaseSemaphore(HANDLE semaphore, LONG releaseCount, LONG* previousCount = nullptr);

// Closes a handle of any kind. The object lives on while another thread still
// waits on it; a running thread is not affected by closing its handle.
bool closeHandle(HANDLE handle);

// Waits until the object is signalled (and takes it: an auto-reset event is
// cleared, a semaphore count taken) or the time-out passes. timeoutMs 0 polls,
// INFINITE waits for ever; no time-out wraps. Returns WAIT_OBJECT_0,
// WAIT_TIMEOUT, or WAIT_FAILED for an invalid handle.
DWORD waitForSingleObject(HANDLE handle, DWORD timeoutMs);

// Waits on 1..MAXIMUM_WAIT_OBJECTS handles. Any-mode returns WAIT_OBJECT_0 + i
// for the lowest signalled index i (only that one is taken); all-mode waits
// until every one is signalled at the same moment and takes them all at once,
// returning WAIT_OBJECT_0. WAIT_TIMEOUT on time-out; WAIT_FAILED for a bad
// count, an invalid handle, or the same handle twice in all-mode.
DWORD waitForMultipleObjects(DWORD count, const HANDLE* handles, bool waitAll, DWORD timeoutMs);

// A recursive lock: the owner may enter again; each enter needs its leave.
// Not copyable; lives where its owner puts it (member, static, heap).
class CriticalSection {
 public:
  CriticalSection() = default;
  CriticalSection(const CriticalSection&) = delete;
  CriticalSection& operator=(const CriticalSection&) = delete;

  void enter() { mutex_.lock(); }
  void leave() { mutex_.unlock(); }
  // Enters when no other thread holds it; never blocks.
  bool tryEnter() { return mutex_.try_lock(); }

 private:
  std::recursive_mutex mutex_;
};

// Holds a critical section for one scope.
class CriticalSectionGuard {
 public:
  explicit CriticalSectionGuard(CriticalSection& section) : section_(section) { section_.enter(); }
  ~CriticalSectionGuard() { section_.leave(); }
  CriticalSectionGuard(const CriticalSectionGuard&) = delete;
  CriticalSectionGuard& operator=(const CriticalSectionGuard&) = delete;

 private:
  CriticalSection& section_;
};

// Atomic updates of a shared 32-bit value (sequentially consistent).
// Increment/decrement return the new value; exchange returns the old one;
// compare-exchange stores `value` when *target equals `comparand` and returns
// the value found.
inline LONG interlockedIncrement(volatile LONG* target) { return __atomic_add_fetch(target, 1, __ATOMIC_SEQ_CST); }
inline LONG interlockedDecrement(volatile LONG* target) { return __atomic_sub_fetch(target, 1, __ATOMIC_SEQ_CST); }
inline LONG interlockedExchange(volatile LONG* target, LONG value) {
  return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
inline LONG interlockedCompareExchange(volatile LONG* target, LONG value, LONG comparand) {
  __atomic_compare_exchange_n(target, &comparand, value, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return comparand;
}

}  // namespace plat
