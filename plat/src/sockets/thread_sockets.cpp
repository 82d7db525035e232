#include "sockets/thread_sockets.h"

#include <sys/epoll.h>
#include <unistd.h>

#include <map>
#include <mutex>

#include "plat/window.h"

namespace plat::sockets {
namespace {

// Table lock held. Weak: a set lives while its thread's queue or one of its
// sockets still uses it.
std::map<ThreadId, std::weak_ptr<ThreadSockets>>& setsByThread() {
  static auto* sets = new std::map<ThreadId, std::weak_ptr<ThreadSockets>>;
  return *sets;
}

constexpr int kBatch = 64;

}  // namespace

std::shared_ptr<ThreadSockets> ThreadSockets::ofWindowLocked(HWND window) {
  const ThreadId owner = window ? getWindowThreadId(window) : 0;
  if (!owner) return nullptr;
  auto& sets = setsByThread();
  if (auto existing = sets[owner].lock()) return existing;
  auto made = std::make_shared<ThreadSockets>(owner);
  if (made->descriptor() < 0 || !detail::attachWaitSource(owner, made)) return nullptr;
  sets[owner] = made;
  // Sets of ended threads are dropped as new ones come.
  std::erase_if(sets, [](const auto& entry) { return entry.second.expired(); });
  return made;
}

ThreadSockets::ThreadSockets(ThreadId owner) : owner_(owner), epollFd_(::epoll_create1(EPOLL_CLOEXEC)) {}

ThreadSockets::~ThreadSockets() {
  if (epollFd_ >= 0) ::close(epollFd_);
}

void ThreadSockets::nudgeOwnerIfElsewhere() const {
  if (currentThreadId() != owner_) detail::nudgeThread(owner_);
}

void ThreadSockets::updateLocked(SOCKET id, SocketRecord& r) {
  uint32_t wanted = r.closed ? 0 : wantedEpollEvents(r);
  // A due input check looks at the input itself.
  if (r.inputCheckDue) wanted &= ~(EPOLLIN | EPOLLRDHUP);
  epoll_event event{};
  event.data.u64 = id;
  // One shot: a report disables the socket until its owner's next call arms it again.
  event.events = wanted | EPOLLONESHOT;
  if (!r.inSet) {
    if (wanted == 0 || ::epoll_ctl(epollFd_, EPOLL_CTL_ADD, r.fd, &event) != 0) return;
    r.inSet = true;
    r.enabled = wanted;
    if (watched_.fetch_add(1, std::memory_order_relaxed) == 0) nudgeOwnerIfElsewhere();
    return;
  }
  if (wanted == r.enabled) return;
  if (::epoll_ctl(epollFd_, EPOLL_CTL_MOD, r.fd, &event) == 0) r.enabled = wanted;
}

void ThreadSockets::leaveLocked(SocketRecord& r) {
  if (r.inSet) {
    ::epoll_ctl(epollFd_, EPOLL_CTL_DEL, r.fd, nullptr);
    r.inSet = false;
    r.enabled = 0;
    watched_.fetch_sub(1, std::memory_order_relaxed);
  }
  if (r.inputCheckDue) {
    r.inputCheckDue = false;
    watched_.fetch_sub(1, std::memory_order_relaxed);
  }
}

void ThreadSockets::checkInputLocked(SOCKET id, SocketRecord& r) {
  if (r.inputCheckDue) return;
  r.inputCheckDue = true;
  inputChecks_.push_back(id);
  watched_.fetch_add(1, std::memory_order_relaxed);
  nudgeOwnerIfElsewhere();
  updateLocked(id, r);
}

void ThreadSockets::collect() {
  epoll_event events[kBatch];
  const int n = epollFd_ >= 0 ? ::epoll_wait(epollFd_, events, kBatch, 0) : 0;
  std::lock_guard guard(tableLock());
  for (int i = 0; i < n; ++i) {
    const SOCKET id = static_cast<SOCKET>(events[i].data.u64);
    RecordPtr record = findRecordLocked(id);
    // A report for a socket that left this set (closed, or selected for
    // another window) is stale.
    if (!record || record->owner.get() != this || !record->inSet) continue;
    record->enabled = 0;
    // A report that changed nothing stays disabled until the owner's next call.
    if (handleReadinessLocked(id, *record, events[i].events)) updateLocked(id, *record);
  }
  std::vector<SOCKET> checks;
  checks.swap(inputChecks_);
  for (SOCKET id : checks) {
    RecordPtr record = findRecordLocked(id);
    if (!record || record->owner.get() != this || !record->inputCheckDue) continue;
    record->inputCheckDue = false;
    watched_.fetch_sub(1, std::memory_order_relaxed);
    checkUnreadInputLocked(id, *record);
    updateLocked(id, *record);
  }
}

}  // namespace plat::sockets
