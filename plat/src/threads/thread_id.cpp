/*
 * Gives a thread its id the first time it asks, unless it adopted one allocated beforehand; 0
 * means none yet, so the counter starts at 1.
 */
#include <atomic>

#include "plat/thread.h"
#include "threads/thread_id_internal.h"

namespace plat {
namespace {

thread_local ThreadId callingThreadId = 0;

}  // namespace

namespace detail {

ThreadId allocateThreadId() {
  static std::atomic<ThreadId> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

void adoptThreadId(ThreadId id) { callingThreadId = id; }

}  // namespace detail

ThreadId currentThreadId() {
  if (callingThreadId == 0) callingThreadId = detail::allocateThreadId();
  return callingThreadId;
}

}  // namespace plat
