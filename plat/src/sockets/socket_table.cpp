/*
 * Maps socket ids to shared records, and keeps the error number each thread last got. A record
 * enters through addRecord, is borrowed by findRecord for the length of a call, and leaves through
 * removeRecord; its descriptor closes when the last reference goes. One process-wide mutex covers
 * the map and the records, and functions ending in Locked expect the caller to hold it. Errors
 * pass from errno through socketErrorFromErrno into the thread's own slot, which needs no lock.
 */
#include "sockets/socket_table.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <unordered_map>

namespace plat::sockets {
namespace {

struct Table {
  std::unordered_map<SOCKET, RecordPtr> records;
  SOCKET nextId = 0x100;
};

Table& table() {
  static Table* t = new Table;  // lives to the end: notices may be posted during exit
  return *t;
}

thread_local int threadLastError = 0;

}  // namespace

SocketRecord::~SocketRecord() {
  if (fd >= 0) ::close(fd);
}

// Never destroyed, like the table, so code still running during process exit can take it.
std::mutex& tableLock() {
  static std::mutex* lock = new std::mutex;
  return *lock;
}

SOCKET addRecord(RecordPtr record) {
  std::lock_guard guard(tableLock());
  SOCKET id = table().nextId++;
  table().records.emplace(id, std::move(record));
  return id;
}

// Returns a copy of the reference, made under the lock, so the record outlives a removal by
// another thread.
RecordPtr findRecord(SOCKET s) {
  std::lock_guard guard(tableLock());
  auto it = table().records.find(s);
  if (it == table().records.end()) {
    threadLastError = WSAENOTSOCK;
    return nullptr;
  }
  return it->second;
}

// Leaves the last error alone on an unknown id; the caller reports it. closed is set under the
// lock, so that later notice updates by threads still holding the record ask for no events.
RecordPtr removeRecord(SOCKET s) {
  std::lock_guard guard(tableLock());
  auto it = table().records.find(s);
  if (it == table().records.end()) return nullptr;
  RecordPtr record = std::move(it->second);
  table().records.erase(it);
  record->closed = true;
  return record;
}

RecordPtr findRecordLocked(SOCKET s) {
  auto it = table().records.find(s);
  return it == table().records.end() ? nullptr : it->second;
}

bool settleConnectLocked(SocketRecord& r, short revents) {
  // POLLIN alone does not settle a connect, and a second call after settling does nothing.
  if (!r.connectPending || !(revents & (POLLOUT | POLLERR | POLLHUP))) return false;
  int err = 0;
  socklen_t len = sizeof err;
  ::getsockopt(r.fd, SOL_SOCKET, SO_ERROR, &err, &len);
  r.connectPending = false;
  if (err != 0) {
    r.connectFailed = true;
    r.latchedError = socketErrorFromErrno(err);
  } else {
    r.connected = true;
  }
  return true;
}

// Call it straight after the failing system call, before anything else can change errno.
int failFromErrno() { return fail(socketErrorFromErrno(errno)); }

int fail(int wsaError) {
  threadLastError = wsaError;
  return SOCKET_ERROR;
}

}  // namespace plat::sockets

namespace plat {

int lastSocketError() { return sockets::threadLastError; }
void setLastSocketError(int error) { sockets::threadLastError = error; }

// Several errno values share one result, so the mapping cannot be reversed: EAGAIN and EINPROGRESS
// both give WSAEWOULDBLOCK. An errno not listed, such as EPERM, becomes WSAEINVAL.
int socketErrorFromErrno(int err) {
  switch (err) {
    case 0: return 0;
    case EAGAIN: return WSAEWOULDBLOCK;
    case EINPROGRESS: return WSAEWOULDBLOCK;
    case EALREADY: return WSAEALREADY;
    case EINTR: return WSAEINTR;
    case EBADF: return WSAENOTSOCK;
    case EACCES: return WSAEACCES;
    case EFAULT: return WSAEFAULT;
    case EINVAL: return WSAEINVAL;
    case EMFILE: case ENFILE: return WSAEMFILE;
    case ENOTSOCK: return WSAENOTSOCK;
    case EDESTADDRREQ: return WSAEDESTADDRREQ;
    case EMSGSIZE: return WSAEMSGSIZE;
    case EPROTOTYPE: return WSAEPROTOTYPE;
    case ENOPROTOOPT: return WSAENOPROTOOPT;
    case EPROTONOSUPPORT: return WSAEPROTONOSUPPORT;
    case ESOCKTNOSUPPORT: return WSAESOCKTNOSUPPORT;
    case EOPNOTSUPP: return WSAEOPNOTSUPP;
    case EAFNOSUPPORT: return WSAEAFNOSUPPORT;
    case EADDRINUSE: return WSAEADDRINUSE;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
    case ENETDOWN: return WSAENETDOWN;
    case ENETUNREACH: return WSAENETUNREACH;
    case ENETRESET: return WSAENETRESET;
    case ECONNABORTED: return WSAECONNABORTED;
    case ECONNRESET: case EPIPE: return WSAECONNRESET;
    case ENOBUFS: case ENOMEM: return WSAENOBUFS;
    case EISCONN: return WSAEISCONN;
    case ENOTCONN: return WSAENOTCONN;
    case ESHUTDOWN: return WSAESHUTDOWN;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    case EHOSTUNREACH: case EHOSTDOWN: return WSAEHOSTUNREACH;
    default: return WSAEINVAL;
  }
}

}  // namespace plat
