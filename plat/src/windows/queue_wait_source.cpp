/*
 * Lets something other than the message queue end a thread's wait. A source attached to a queue is
 * stored under the window-system lock, and the queue is then notified so a running wait looks
 * again. For waits on handles, a ForeignWaitWatch puts the source's descriptor in one process-wide
 * epoll set, and a detached helper thread turns each event into a nudge of the thread whose id it
 * carries.
 */
#include "windows/queue_wait_source.h"

#include <sys/epoll.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <thread>

#include "windows/window_system.h"

namespace plat::detail {
namespace {

// The helper's set: the sources of threads now waiting on handles, each
// armed once (EPOLLONESHOT) per wait.
int watcherSet() {
  static const int fd = ::epoll_create1(EPOLL_CLOEXEC);
  return fd;
}

[[noreturn]] void watcherLoop() {
  epoll_event events[16];
  for (;;) {
    const int n = ::epoll_wait(watcherSet(), events, 16, -1);
    for (int i = 0; i < n; ++i) nudgeThread(static_cast<ThreadId>(events[i].data.u32));
  }
}

void startWatcher() {
  static std::once_flag started;
  std::call_once(started, [] { std::thread(watcherLoop).detach(); });
}

}  // namespace

bool attachWaitSource(ThreadId thread, std::shared_ptr<QueueWaitSource> source) {
  auto& system = WindowSystem::instance();
  std::lock_guard guard(system.lock);
  auto queue = system.queueOf(thread);
  if (!queue || queue->ended) return false;
  queue->waitSource = std::move(source);
  queue->notify();
  return true;
}

void nudgeThread(ThreadId thread) {
  auto& system = WindowSystem::instance();
  std::lock_guard guard(system.lock);
  if (auto queue = system.queueOf(thread)) queue->notify();
}

ForeignWaitWatch::ForeignWaitWatch(ThreadId thread, const std::shared_ptr<QueueWaitSource>& source) : source_(source) {
  if (!source_ || watcherSet() < 0) return;
  startWatcher();
  epoll_event event{};
  // One event disarms the descriptor, so a source that stays readable does not keep the helper
  // spinning.
  event.events = EPOLLIN | EPOLLONESHOT;
  event.data.u32 = thread;
  if (::epoll_ctl(watcherSet(), EPOLL_CTL_ADD, source_->descriptor(), &event) == 0) {
    // A nested watch gets EEXIST, only re-arms the descriptor, and so must not remove it.
    added_ = true;
  } else if (errno == EEXIST) {
    ::epoll_ctl(watcherSet(), EPOLL_CTL_MOD, source_->descriptor(), &event);
  }
}

ForeignWaitWatch::~ForeignWaitWatch() {
  if (added_) ::epoll_ctl(watcherSet(), EPOLL_CTL_DEL, source_->descriptor(), nullptr);
}

}  // namespace plat::detail
