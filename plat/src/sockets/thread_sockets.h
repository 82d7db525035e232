#pragma once
// The asynchronous sockets whose notices go to one thread's windows: an epoll
// set that the thread's own message waits watch (see queue_wait_source.h).
// The set changes when a socket's armed state changes, never per wake-up, and
// the owner makes the notices inside its get, peek and waits.

#include <atomic>
#include <memory>
#include <vector>

#include "plat/socket.h"
#include "plat/thread.h"
#include "sockets/socket_table.h"
#include "windows/queue_wait_source.h"

namespace plat::sockets {

class ThreadSockets final : public detail::QueueWaitSource {
 public:
  // The set of the thread that owns the window, made and attached to its
  // queue on first use; null when the window has no thread with a queue.
  // Table lock held.
  static std::shared_ptr<ThreadSockets> ofWindowLocked(HWND window);

  explicit ThreadSockets(ThreadId owner);
  ~ThreadSockets() override;

  int descriptor() const override { return epollFd_; }
  bool active() const override { return watched_.load(std::memory_order_relaxed) > 0; }
  void collect() override;

  ThreadId owner() const { return owner_; }

  // Table lock held: brings the record's registration in line with what it
  // waits for now (its armed flags), with one epoll call when that changed.
  void updateLocked(SOCKET id, SocketRecord& record);
  // Table lock held: takes the record out of the set.
  void leaveLocked(SocketRecord& record);
  // Table lock held: the owner looks at the record's unread input in its
  // next pass (instead of a change to the set per receive).
  void checkInputLocked(SOCKET id, SocketRecord& record);

 private:
  // Wakes the owner when the change came from another thread, so its wait
  // (perhaps not watching the set yet) looks again.
  void nudgeOwnerIfElsewhere() const;

  const ThreadId owner_;
  const int epollFd_;
  std::atomic<int> watched_{0};   // records in the set, plus input checks due
  std::vector<SOCKET> inputChecks_;  // table lock
};

// The epoll events a record waits for now (table lock held).
uint32_t wantedEpollEvents(const SocketRecord& record);

// Makes the notices of one readiness report and disarms what went out.
// True when anything changed. Table lock held.
bool handleReadinessLocked(SOCKET id, SocketRecord& record, uint32_t epollEvents);
// A receive's follow-up: FD_READ when unread bytes are left, else the input
// stays armed for the set to report. Table lock held.
void checkUnreadInputLocked(SOCKET id, SocketRecord& record);

}  // namespace plat::sockets
