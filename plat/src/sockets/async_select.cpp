// The asynchronous style: one notifier thread polls every socket that asked
// for notices and posts them to the owners' windows, at most one of a kind
// outstanding until the owner's next call re-arms it.

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <thread>

#include "plat/queue.h"
#include "plat/trace.h"
#include "sockets/socket_table.h"

namespace plat {
namespace sockets {
namespace {

int wakeDescriptor() {
  static const int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  return fd;
}

void post(SOCKET id, const SocketRecord& r, long event, int error) {
  if (!postMessage(r.window, r.message, id, static_cast<LPARAM>(makeLong(static_cast<WORD>(event), static_cast<WORD>(error)))))
    debugTracef("plat: socket notice %ld lost (window gone or queue full)", event);
}

short wantedEvents(const SocketRecord& r) {
  if (r.closed || r.events == 0 || !r.window || r.connectFailed) return 0;
  if (r.connectPending) return POLLOUT;
  short wanted = 0;
  if (r.listening && r.acceptArmed) wanted |= POLLIN;
  if (r.connected && r.inputArmed) wanted |= POLLIN | POLLRDHUP;
  if (r.connected && r.writeArmed) wanted |= POLLOUT;
  return wanted;
}

void afterConnect(SOCKET id, SocketRecord& r) {
  if (r.connectFailed) {
    if (r.events & FD_CONNECT) post(id, r, FD_CONNECT, r.latchedError);
    return;
  }
  if (r.events & FD_CONNECT) post(id, r, FD_CONNECT, 0);
  r.inputArmed = (r.events & (FD_READ | FD_CLOSE)) != 0;
  r.writeArmed = (r.events & FD_WRITE) != 0;
}

void handleReadiness(SOCKET id, SocketRecord& r, short revents) {
  if (r.closed) return;
  if (r.connectPending) {
    if (settleConnectLocked(r, revents)) afterConnect(id, r);
    return;
  }
  if (r.listening) {
    if (r.acceptArmed && (revents & POLLIN)) {
      post(id, r, FD_ACCEPT, 0);
      r.acceptArmed = false;
    }
    return;
  }
  // A connection that can take data says so before its close shows, even
  // when the peer closed at once: the owner learns it was writable first.
  if (r.writeArmed && (revents & POLLOUT) && !r.closePosted) {
    post(id, r, FD_WRITE, 0);
    r.writeArmed = false;
  }
  if (r.inputArmed && (revents & (POLLIN | POLLRDHUP | POLLHUP | POLLERR))) {
    int unread = 0;
    ::ioctl(r.fd, FIONREAD, &unread);
    if (unread > 0) {
      if (r.events & FD_READ) post(id, r, FD_READ, 0);
    } else if (!r.closePosted) {
      // Only once nothing is left to read does the close show.
      int err = 0;
      socklen_t len = sizeof err;
      ::getsockopt(r.fd, SOL_SOCKET, SO_ERROR, &err, &len);
      if (r.events & FD_CLOSE) post(id, r, FD_CLOSE, socketErrorFromErrno(err));
      r.closePosted = true;
      r.writeArmed = false;
    }
    r.inputArmed = false;
  }
}

[[noreturn]] void notifierLoop() {
  std::vector<pollfd> fds;
  // Weak, so the notifier never keeps a closed socket's descriptor alive.
  std::vector<std::pair<SOCKET, std::weak_ptr<SocketRecord>>> watched;
  for (;;) {
    fds.assign(1, pollfd{wakeDescriptor(), POLLIN, 0});
    watched.clear();
    {
      std::lock_guard guard(tableLock());
      forEachRecordLocked([&](SOCKET id, const RecordPtr& record) {
        SocketRecord& r = *record;
        if (r.connectNoticeError >= 0 && r.window) {
          post(id, r, FD_CONNECT, r.connectNoticeError);
          r.connectNoticeError = -1;
        }
        if (short wanted = wantedEvents(r)) {
          fds.push_back(pollfd{r.fd, wanted, 0});
          watched.emplace_back(id, record);
        }
      });
    }
    int rc = ::poll(fds.data(), fds.size(), -1);
    if (rc < 0) continue;
    if (fds[0].revents & POLLIN) {
      uint64_t drained;
      while (::read(wakeDescriptor(), &drained, sizeof drained) > 0) {
      }
    }
    std::lock_guard guard(tableLock());
    for (size_t i = 0; i < watched.size(); ++i) {
      if (!fds[i + 1].revents) continue;
      if (RecordPtr record = watched[i].second.lock()) handleReadiness(watched[i].first, *record, fds[i + 1].revents);
    }
  }
}

}  // namespace

void wakeNotifier() {
  static std::once_flag started;
  std::call_once(started, [] { std::thread(notifierLoop).detach(); });
  const uint64_t one = 1;
  [[maybe_unused]] ssize_t n = ::write(wakeDescriptor(), &one, sizeof one);
}

}  // namespace sockets

int asyncSelect(SOCKET s, HWND window, UINT message, long events) {
  sockets::RecordPtr record = sockets::findRecord(s);
  if (!record) return SOCKET_ERROR;
  if (events != 0 && setNonBlocking(s, true) != 0) return SOCKET_ERROR;
  {
    std::lock_guard guard(sockets::tableLock());
    auto& r = *record;
    r.window = events ? window : nullptr;
    r.message = message;
    r.events = events;
    r.inputArmed = events && r.connected && (events & (FD_READ | FD_CLOSE)) && !r.closePosted;
    r.writeArmed = events && r.connected && (events & FD_WRITE);
    r.acceptArmed = events && r.listening && (events & FD_ACCEPT);
    if (!events) r.connectNoticeError = -1;
  }
  sockets::wakeNotifier();
  setLastSocketError(0);
  return 0;
}

}  // namespace plat
