// The asynchronous style: notices as window messages, made by the thread
// that owns the window inside its own get, peek and waits (see
// thread_sockets.h), at most one of a kind outstanding until the owner's next
// call re-arms it.

#include <poll.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <mutex>

#include "plat/queue.h"
#include "plat/trace.h"
#include "sockets/async_notices.h"
#include "sockets/socket_table.h"
#include "sockets/thread_sockets.h"

namespace plat {
namespace sockets {
namespace {

void afterConnect(SOCKET id, SocketRecord& r) {
  if (r.connectFailed) {
    if (r.events & FD_CONNECT) postNotice(id, r, FD_CONNECT, r.latchedError);
    return;
  }
  if (r.events & FD_CONNECT) postNotice(id, r, FD_CONNECT, 0);
  r.inputArmed = (r.events & (FD_READ | FD_CLOSE)) != 0;
  r.writeArmed = (r.events & FD_WRITE) != 0;
}

int unreadBytes(const SocketRecord& r) {
  int unread = 0;
  ::ioctl(r.fd, FIONREAD, &unread);
  return unread;
}

}  // namespace

void postNotice(SOCKET id, const SocketRecord& r, long event, int error) {
  if (!postMessage(r.window, r.message, id, static_cast<LPARAM>(makeLong(static_cast<WORD>(event), static_cast<WORD>(error)))))
    debugTracef("plat: socket notice %ld lost (window gone or queue full)", event);
}

uint32_t wantedEpollEvents(const SocketRecord& r) {
  if (r.closed || r.events == 0 || !r.window || r.connectFailed) return 0;
  if (r.connectPending) return EPOLLOUT;
  uint32_t wanted = 0;
  if (r.listening && r.acceptArmed) wanted |= EPOLLIN;
  if (r.connected && r.inputArmed) wanted |= EPOLLIN | EPOLLRDHUP;
  // After the close nothing is writable any more: no FD_WRITE is made.
  if (r.connected && r.writeArmed && !r.closePosted) wanted |= EPOLLOUT;
  return wanted;
}

bool handleReadinessLocked(SOCKET id, SocketRecord& r, uint32_t ready) {
  if (r.closed) return false;
  if (r.connectPending) {
    short revents = 0;
    if (ready & EPOLLOUT) revents |= POLLOUT;
    if (ready & EPOLLERR) revents |= POLLERR;
    if (ready & EPOLLHUP) revents |= POLLHUP;
    if (!settleConnectLocked(r, revents)) return false;
    afterConnect(id, r);
    return true;
  }
  if (r.listening) {
    if (r.acceptArmed && (ready & EPOLLIN)) {
      postNotice(id, r, FD_ACCEPT, 0);
      r.acceptArmed = false;
      return true;
    }
    return false;
  }
  bool changed = false;
  // A connection that can take data says so before its close shows, even
  // when the peer closed at once: the owner learns it was writable first.
  if (r.writeArmed && (ready & EPOLLOUT) && !r.closePosted) {
    postNotice(id, r, FD_WRITE, 0);
    r.writeArmed = false;
    changed = true;
  }
  if (r.inputArmed && (ready & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR))) {
    if (unreadBytes(r) > 0) {
      if (r.events & FD_READ) postNotice(id, r, FD_READ, 0);
    } else if (!r.closePosted) {
      // Only once nothing is left to read does the close show.
      int err = 0;
      socklen_t len = sizeof err;
      ::getsockopt(r.fd, SOL_SOCKET, SO_ERROR, &err, &len);
      if (r.events & FD_CLOSE) postNotice(id, r, FD_CLOSE, socketErrorFromErrno(err));
      r.closePosted = true;
      r.writeArmed = false;
    }
    r.inputArmed = false;
    changed = true;
  }
  return changed;
}

void checkUnreadInputLocked(SOCKET id, SocketRecord& r) {
  if (r.closed || !r.inputArmed || !r.connected || unreadBytes(r) == 0) return;
  if (r.events & FD_READ) postNotice(id, r, FD_READ, 0);
  r.inputArmed = false;
}

void rearmLocked(SOCKET id, SocketRecord& r, const RearmRequest& request) {
  if (r.closed || r.events == 0) return;
  bool changed = false;
  bool checkInput = false;
  if (request.input && (r.events & (FD_READ | FD_CLOSE)) && !r.closePosted && !r.inputArmed) {
    r.inputArmed = true;
    // A receive that filled its buffer most likely left bytes: the owner
    // looks at them in its next pass and makes the FD_READ itself, with no
    // change to the set. Otherwise the set reports what comes next.
    checkInput = request.bufferFilled;
    changed = true;
  }
  if (request.write && (r.events & FD_WRITE) && !r.writeArmed && !r.closePosted) {
    r.writeArmed = true;
    changed = true;
  }
  if (request.accept && r.listening && (r.events & FD_ACCEPT) && !r.acceptArmed) {
    r.acceptArmed = true;
    changed = true;
  }
  // Only a flag that went from off to on touches the set.
  if (!changed || !r.owner) return;
  if (checkInput)
    r.owner->checkInputLocked(id, r);
  else
    r.owner->updateLocked(id, r);
}

void updateNoticesLocked(SOCKET id, SocketRecord& r) {
  if (r.owner) r.owner->updateLocked(id, r);
}

void leaveNoticesLocked(SocketRecord& r) {
  if (r.owner) r.owner->leaveLocked(r);
  r.owner.reset();
}

void adoptNoticesLocked(SOCKET id, SocketRecord& r) {
  r.owner = r.events ? ThreadSockets::ofWindowLocked(r.window) : nullptr;
  updateNoticesLocked(id, r);
}

}  // namespace sockets

int asyncSelect(SOCKET s, HWND window, UINT message, long events) {
  sockets::RecordPtr record = sockets::findRecord(s);
  if (!record) return SOCKET_ERROR;
  if (events != 0 && setNonBlocking(s, true) != 0) return SOCKET_ERROR;
  {
    std::lock_guard guard(sockets::tableLock());
    auto& r = *record;
    sockets::leaveNoticesLocked(r);
    r.window = events ? window : nullptr;
    r.message = message;
    r.events = events;
    r.inputArmed = events && r.connected && (events & (FD_READ | FD_CLOSE)) && !r.closePosted;
    r.writeArmed = events && r.connected && (events & FD_WRITE);
    r.acceptArmed = events && r.listening && (events & FD_ACCEPT);
    sockets::adoptNoticesLocked(s, r);
  }
  setLastSocketError(0);
  return 0;
}

}  // namespace plat
