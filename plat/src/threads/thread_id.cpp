#include <atomic>

#include "plat/thread.h"

namespace plat {

ThreadId currentThreadId() {
  static std::atomic<ThreadId> next{1};
  thread_local const ThreadId id = next.fetch_add(1, std::memory_order_relaxed);
  return id;
}

}  // namespace plat
