#pragma once
// Descriptors a thread's message waits watch besides its queue: the thread's
// asynchronous sockets. Their notices are made inside the owner's own get,
// peek and waits, so a notice costs the owner one wake-up and no helper
// thread stands in between.

#include <memory>

#include "plat/thread.h"

namespace plat::detail {

class QueueWaitSource {
 public:
  virtual ~QueueWaitSource() = default;
  // Readable while something may be due (an epoll set).
  virtual int descriptor() const = 0;
  // Something is watched now; when not, waits sleep on the queue alone.
  virtual bool active() const = 0;
  // Owner thread, window-system lock not held: posts the notices that are
  // due, without blocking.
  virtual void collect() = 0;
};

// Attaches the source to the thread's queue (replacing any) and wakes the
// thread, so that a wait already running watches it too. False when the
// thread has no queue.
bool attachWaitSource(ThreadId thread, std::shared_ptr<QueueWaitSource> source);

// Wakes the thread's current message wait so that it looks at its source
// again (any thread; takes the window-system lock).
void nudgeThread(ThreadId thread);

// For a wait on handles, which cannot poll a descriptor itself: while it
// lives, a helper thread watches the source and wakes the queue (its event)
// when the source becomes readable.
class ForeignWaitWatch {
 public:
  ForeignWaitWatch(ThreadId thread, const std::shared_ptr<QueueWaitSource>& source);
  ~ForeignWaitWatch();
  ForeignWaitWatch(const ForeignWaitWatch&) = delete;
  ForeignWaitWatch& operator=(const ForeignWaitWatch&) = delete;

 private:
  std::shared_ptr<QueueWaitSource> source_;
  bool added_ = false;  // a nested wait of the same thread leaves it to the outer one
};

}  // namespace plat::detail
