// The plain socket calls over the table of unique ids.

#include <fcntl.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "sockets/async_notices.h"
#include "sockets/socket_table.h"

namespace plat {
namespace {

using sockets::fail;
using sockets::failFromErrno;
using sockets::findRecord;
using sockets::RecordPtr;

// Counts successful startups not yet matched by a cleanup. It is atomic because any thread may
// start up or clean up, and the table lock is not taken for it.
std::atomic<int> startups{0};

// Level and option as Linux knows them.
bool translateOption(int& level, int& option) {
  // The option number alone decides: the level the caller passed is overwritten too. Any other
  // pair reaches the kernel unchanged.
  if (option == kTcpNoDelayOption) {
    level = IPPROTO_TCP;
    option = TCP_NODELAY;
  }
  return true;
}

// After a receive, input notices may come again; after a send that would
// block, FD_WRITE comes when there is room.
void rearm(SOCKET s, const RecordPtr& record, const sockets::RearmRequest& request) {
  // Takes the table lock itself, so a caller must not hold it: the mutex is not recursive and the
  // thread would block on itself.
  std::lock_guard guard(sockets::tableLock());
  sockets::rearmLocked(s, *record, request);
}

// A receive that got exactly what it asked for may have left bytes behind. Asking for 512 and
// getting 512 sets bufferFilled; getting 200, or -1 for a failure, does not. The length > 0 test
// keeps a zero-length receive from counting as full.
void rearmAfterReceive(SOCKET s, const RecordPtr& record, ssize_t received, int length) {
  sockets::RearmRequest request;
  request.input = true;
  request.bufferFilled = length > 0 && received == length;
  rearm(s, record, request);
}

void rearmAfterBlockedSend(SOCKET s, const RecordPtr& record) {
  sockets::RearmRequest request;
  request.write = true;
  rearm(s, record, request);
}

}  // namespace

// The low byte of the version is the major number and the high byte the minor: 0x0202 is 2.2,
// while 0x0001 is 1.0 and is refused. A refused version changes neither the count nor the caller's
// data. A major above 2 is accepted and answered with 0x0202, so the caller has to look at what it
// was given. A null data pointer is allowed.
int socketStartup(WORD version, WSADATA* data) {
  const int major = version & 0xFF;
  const int minor = (version >> 8) & 0xFF;
  if (major < 1 || (major == 1 && minor < 1)) return WSAVERNOTSUPPORTED;
  if (data) {
    *data = WSADATA{};
    data->version = (major == 1) ? 0x0101 : 0x0202;
    data->highVersion = 0x0202;
    std::strcpy(data->description, "ZEV sockets");
    std::strcpy(data->systemStatus, "Running");
    data->maxSockets = 32767;
    data->maxUdpDatagram = 65467;
  }
  startups.fetch_add(1);
  return 0;
}

int socketCleanup() {
  int count = startups.load();
  // A failed exchange reloads count, so the test for zero is made again on the fresh value. If two
  // threads race on a count of 1, one takes it to 0 and the other then sees 0 and fails; the
  // counter cannot go negative. On success count keeps the old, positive value, which is what the
  // check after the loop relies on.
  while (count > 0 && !startups.compare_exchange_weak(count, count - 1)) {
  }
  if (count <= 0) return fail(WSANOTINITIALISED);
  return 0;
}

int socketStartupCount() { return startups.load(); }

SOCKET createSocket(int family, int type, int protocol) {
  // SOCK_CLOEXEC goes in with the type so that the descriptor is never open without it, even if
  // another thread forks and execs meanwhile. The record gets the plain type, without that flag.
  int fd = ::socket(family, type | SOCK_CLOEXEC, protocol);
  if (fd < 0) {
    failFromErrno();
    return INVALID_SOCKET;
  }
  setLastSocketError(0);
  return sockets::addRecord(std::make_shared<sockets::SocketRecord>(fd, type));
}

// The id leaves the table first, so no new call can find the record and use_count can only reflect
// calls that already hold it, plus the reference here. Of two threads closing the same id, the
// second gets null and WSAENOTSOCK.
int closeSocket(SOCKET s) {
  RecordPtr record = sockets::removeRecord(s);
  if (!record) return fail(WSAENOTSOCK);
  // A thread still blocked in a call on this socket is woken by a shutdown;
  // the descriptor itself is closed when the last user lets go of the record.
  // Without such a user the close is a plain one, so a peer still sees an
  // abortive close (linger 0) as a reset.
  if (record.use_count() > 1) ::shutdown(record->fd, SHUT_RDWR);
  {
    // The descriptor is still open at this point because the local reference holds it; the
    // earliest it can close is when this function returns.
    std::lock_guard guard(sockets::tableLock());
    sockets::leaveNoticesLocked(*record);
  }
  setLastSocketError(0);
  return 0;
}

int bindSocket(SOCKET s, const sockaddr* address, int length) {
  RecordPtr record = findRecord(s);
  if (!record) return SOCKET_ERROR;
  if (::bind(record->fd, address, static_cast<socklen_t>(length)) != 0) return failFromErrno();
  return 0;
}

int listenOnSocket(SOCKET s, int backlog) {
  RecordPtr record = findRecord(s);
  if (!record) return SOCKET_ERROR;
  if (::listen(record->fd, backlog) != 0) return failFromErrno();
  {
    std::lock_guard guard(sockets::tableLock());
    record->listening = true;
    // FD_ACCEPT may have been selected before the socket listened, so it is armed here. The flags
    // must be set before the update below, which works from them.
    if (record->events & FD_ACCEPT) record->acceptArmed = true;
    sockets::updateNoticesLocked(s, *record);
  }
  return 0;
}

// Accepts one connection and gives it a record and id of its own. The accept runs without the
// table lock, as it may block; the lock is taken only to rearm the listener and to copy its notice
// settings. The caller's length is written only on success.
SOCKET acceptConnection(SOCKET s, sockaddr* address, int* length) {
  RecordPtr record = findRecord(s);
  if (!record) return INVALID_SOCKET;
  socklen_t len = length ? static_cast<socklen_t>(*length) : 0;
  int fd = ::accept4(record->fd, address, length ? &len : nullptr, SOCK_CLOEXEC);
  // Saved at once, because the rearm that follows may make system calls that overwrite errno. The
  // rearm is done whether or not a connection was accepted.
  const int err = errno;
  {
    sockets::RearmRequest request;
    request.accept = true;
    rearm(s, record, request);
  }
  if (fd < 0) {
    setLastSocketError(socketErrorFromErrno(err));
    return INVALID_SOCKET;
  }
  if (length) *length = static_cast<int>(len);
  auto accepted = std::make_shared<sockets::SocketRecord>(fd, record->type);
  accepted->connected = true;
  {
    // An accepted socket takes over the listener's notices, as the platform does.
    std::lock_guard guard(sockets::tableLock());
    accepted->window = record->window;
    accepted->message = record->message;
    accepted->events = record->events;
  }
  // The new record is not in the table yet, so no other thread can reach it and these flags need
  // no lock. With events of FD_ACCEPT | FD_READ, inputArmed becomes true and writeArmed stays
  // false.
  if (accepted->events) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    accepted->inputArmed = (accepted->events & (FD_READ | FD_CLOSE)) != 0;
    accepted->writeArmed = (accepted->events & FD_WRITE) != 0;
  }
  setLastSocketError(0);
  // A second reference, since addRecord takes over the first. The notices can be adopted only
  // afterwards, because they need the id that addRecord hands out.
  sockets::RecordPtr kept = accepted;
  SOCKET id = sockets::addRecord(std::move(accepted));
  if (kept->events) {
    std::lock_guard guard(sockets::tableLock());
    sockets::adoptNoticesLocked(id, *kept);
  }
  return id;
}

// Connects without the lock, as the call may block, then records the outcome under it. Success
// arms the selected notices at once; a connect still running is marked pending and settled later
// by settleConnectLocked; an outright failure is latched for SO_ERROR. EISCONN and EALREADY
// describe an earlier connect, so they leave the state alone and are only returned.
int connectSocket(SOCKET s, const sockaddr* address, int length) {
  RecordPtr record = findRecord(s);
  if (!record) return SOCKET_ERROR;
  const int rc = ::connect(record->fd, address, static_cast<socklen_t>(length));
  const int err = rc == 0 ? 0 : errno;
  {
    std::lock_guard guard(sockets::tableLock());
    if (rc == 0) {
      record->connected = true;
      if (record->events & FD_CONNECT) sockets::postNotice(s, *record, FD_CONNECT, 0);
      if (record->events & FD_WRITE) record->writeArmed = true;
      if (record->events & (FD_READ | FD_CLOSE)) record->inputArmed = true;
    } else if (err == EINPROGRESS || err == EAGAIN) {
      record->connectPending = true;
    } else if (err != EISCONN && err != EALREADY) {
      // A connect that fails at once must never look connected later.
      record->connectFailed = true;
      record->latchedError = socketErrorFromErrno(err);
      if (record->events & FD_CONNECT) sockets::postNotice(s, *record, FD_CONNECT, record->latchedError);
    }
    // Comes after all the flag changes, so that the registration matches the new state.
    sockets::updateNoticesLocked(s, *record);
  }
  if (rc == 0) {
    setLastSocketError(0);
    return 0;
  }
  return fail(socketErrorFromErrno(err));
}

int sendBytes(SOCKET s, const void* data, int length, int flags) {
  RecordPtr record = findRecord(s);
  if (!record) return SOCKET_ERROR;
  // A negative length would turn into a huge size_t in the cast: -1 becomes the largest value
  // there is.
  if (length < 0) return fail(WSAEINVAL);
  // MSG_NOSIGNAL makes a send to a closed connection fail with EPIPE, reported as WSAECONNRESET,
  // instead of raising SIGPIPE, which by default ends the process. The result may be less than
  // length, and the caller sends the rest.
  ssize_t n = ::send(record->fd, data, static_cast<size_t>(length), flags | MSG_NOSIGNAL);
  if (n < 0) {
    const int err = errno;
    if (err == EAGAIN) rearmAfterBlockedSend(s, record);
    return fail(socketErrorFromErrno(err));
  }
  setLastSocketError(0);
  return static_cast<int>(n);
}

// Rearms input after every receive that reaches the kernel, including failures and a result of 0,
// so errno is saved before that. On a stream socket, 0 for a non-zero length means the peer has
// finished sending.
int receiveBytes(SOCKET s, void* buffer, int length, int flags) {
  RecordPtr record = findRecord(s);
  if (!record) return SOCKET_ERROR;
  if (length < 0) return fail(WSAEINVAL);
  ssize_t n = ::recv(record->fd, buffer, static_cast<size_t>(length), flags);
  const int err = n < 0 ? errno : 0;
  rearmAfterReceive(s, record, n, length);
  if (n < 0) return fail(socketErrorFromErrno(err));
  setLastSocketError(0);
  return static_cast<int>(n);
}

int sendTo(SOCKET s, const void* data, int length, int flags, const sockaddr* to, int toLength) {
  RecordPtr record = findRecord(s);
  if (!record) return SOCKET_ERROR;
  if (length < 0) return fail(WSAEINVAL);
  ssize_t n = ::sendto(record->fd, data, static_cast<size_t>(length), flags | MSG_NOSIGNAL, to,
                       static_cast<socklen_t>(toLength));
  if (n < 0) {
    const int err = errno;
    if (err == EAGAIN) rearmAfterBlockedSend(s, record);
    return fail(socketErrorFromErrno(err));
  }
  setLastSocketError(0);
  return static_cast<int>(n);
}

// Works as receiveBytes does and also returns the sender. fromLength is the buffer's size going in
// and the address size coming out; it is left alone on failure.
int receiveFrom(SOCKET s, void* buffer, int length, int flags, sockaddr* from, int* fromLength) {
  RecordPtr record = findRecord(s);
  if (!record) return SOCKET_ERROR;
  if (length < 0) return fail(WSAEINVAL);
  socklen_t len = fromLength ? static_cast<socklen_t>(*fromLength) : 0;
  ssize_t n = ::recvfrom(record->fd, buffer, static_cast<size_t>(length), flags, from, fromLength ? &len : nullptr);
  const int err = n < 0 ? errno : 0;
  rearmAfterReceive(s, record, n, length);
  if (n < 0) return fail(socketErrorFromErrno(err));
  if (fromLength) *fromLength = static_cast<int>(len);
  setLastSocketError(0);
  return static_cast<int>(n);
}

int shutdownSocket(SOCKET s, int how) {
  RecordPtr record = findRecord(s);
  if (!record) return SOCKET_ERROR;
  // Any value other than SD_RECEIVE and SD_SEND shuts both directions.
  const int linuxHow = how == SD_RECEIVE ? SHUT_RD : how == SD_SEND ? SHUT_WR : SHUT_RDWR;
  if (::shutdown(record->fd, linuxHow) != 0) return failFromErrno();
  return 0;
}

int setSocketOption(SOCKET s, int level, int option, const void* value, int length) {
  RecordPtr record = findRecord(s);
  if (!record) return SOCKET_ERROR;
  translateOption(level, option);
  if (::setsockopt(record->fd, level, option, value, static_cast<socklen_t>(length)) != 0) return failFromErrno();
  setLastSocketError(0);
  return 0;
}

int getSocketOption(SOCKET s, int level, int option, void* value, int* length) {
  RecordPtr record = findRecord(s);
  if (!record) return SOCKET_ERROR;
  // The length is checked for a negative value before it is cast to the unsigned socklen_t further
  // down.
  if (!value || !length || *length < 0) return fail(WSAEFAULT);
  if (level == SOL_SOCKET && option == SO_ERROR) {
    if (*length < static_cast<int>(sizeof(int))) return fail(WSAEFAULT);
    int pending = 0;
    {
      // Reading and clearing happen under one lock, so two threads cannot both collect the same
      // latched failure. After a refused connect the first read gives WSAECONNREFUSED and the next
      // one goes to the kernel. connectFailed is not reset by this.
      std::lock_guard guard(sockets::tableLock());
      pending = record->latchedError;
      record->latchedError = 0;
    }
    if (pending == 0) {
      int err = 0;
      socklen_t len = sizeof err;
      if (::getsockopt(record->fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) return failFromErrno();
      pending = socketErrorFromErrno(err);
    }
    // Copied bytewise, as the caller's buffer need not be aligned for an int.
    std::memcpy(value, &pending, sizeof pending);
    *length = sizeof pending;
    return 0;
  }
  translateOption(level, option);
  socklen_t len = static_cast<socklen_t>(*length);
  if (::getsockopt(record->fd, level, option, value, &len) != 0) return failFromErrno();
  *length = static_cast<int>(len);
  return 0;
}

int setNonBlocking(SOCKET s, bool nonBlocking) {
  RecordPtr record = findRecord(s);
  if (!record) return SOCKET_ERROR;
  // The present flags are read first because F_SETFL replaces the whole set; only O_NONBLOCK
  // changes.
  int flags = ::fcntl(record->fd, F_GETFL);
  if (flags < 0) return failFromErrno();
  flags = nonBlocking ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
  if (::fcntl(record->fd, F_SETFL, flags) != 0) return failFromErrno();
  return 0;
}

int bytesReadable(SOCKET s, unsigned long* count) {
  RecordPtr record = findRecord(s);
  if (!record) return SOCKET_ERROR;
  int n = 0;
  if (::ioctl(record->fd, FIONREAD, &n) != 0) return failFromErrno();
  if (count) *count = static_cast<unsigned long>(n);
  return 0;
}

// length must not be null here, unlike in acceptConnection. It can come back larger than it went
// in, which means the address was cut to fit the buffer.
int peerAddress(SOCKET s, sockaddr* address, int* length) {
  RecordPtr record = findRecord(s);
  if (!record) return SOCKET_ERROR;
  socklen_t len = static_cast<socklen_t>(*length);
  if (::getpeername(record->fd, address, &len) != 0) return failFromErrno();
  *length = static_cast<int>(len);
  return 0;
}

int localAddress(SOCKET s, sockaddr* address, int* length) {
  RecordPtr record = findRecord(s);
  if (!record) return SOCKET_ERROR;
  socklen_t len = static_cast<socklen_t>(*length);
  if (::getsockname(record->fd, address, &len) != 0) return failFromErrno();
  *length = static_cast<int>(len);
  return 0;
}

}  // namespace plat
