#pragma once
// The process's table of sockets: unique ids over descriptors and per-socket
// state for the select and asynchronous styles.

#include <cstdint>
#include <memory>
#include <mutex>

#include "plat/socket.h"

namespace plat::sockets {

class ThreadSockets;

struct SocketRecord {
  explicit SocketRecord(int descriptor, int socketType) : fd(descriptor), type(socketType) {}
  ~SocketRecord();  // closes the descriptor once the last user lets go
  SocketRecord(const SocketRecord&) = delete;
  SocketRecord& operator=(const SocketRecord&) = delete;

  const int fd;
  const int type;
  bool closed = false;
  bool listening = false;
  bool connectPending = false;  // a non-blocking connect is running
  bool connected = false;
  bool connectFailed = false;   // a connect failed: never readable or writable again
  int latchedError = 0;         // connect failure not yet read through SO_ERROR (WinSock number)

  // Asynchronous notices.
  HWND window = nullptr;
  UINT message = 0;
  long events = 0;
  bool inputArmed = false;         // FD_READ / FD_CLOSE may be posted
  bool writeArmed = false;         // FD_WRITE may be posted
  bool acceptArmed = false;        // FD_ACCEPT may be posted
  bool closePosted = false;        // FD_CLOSE went out (once only)

  // Where the notices are made: the socket set of the window's thread.
  std::shared_ptr<ThreadSockets> owner;
  bool inSet = false;          // registered in the owner's epoll set
  uint32_t enabled = 0;        // the epoll events the kernel watches now
  bool inputCheckDue = false;  // a receive filled its buffer: the owner looks at what is left
};

using RecordPtr = std::shared_ptr<SocketRecord>;

// The table lock guards every record field above.
std::mutex& tableLock();

// New id for a record; never reused.
SOCKET addRecord(RecordPtr record);
// The record of an id, or null (last error WSAENOTSOCK).
RecordPtr findRecord(SOCKET s);
// The same with the table lock held, leaving the last error alone.
RecordPtr findRecordLocked(SOCKET s);
// Removes the id; the record stays alive while a call still uses it.
RecordPtr removeRecord(SOCKET s);

// Settles a running connect once poll says it ended: reads SO_ERROR once and
// keeps the answer, since reading it clears it. True when it settled now.
// The caller holds the table lock.
bool settleConnectLocked(SocketRecord& record, short revents);

// Sets the thread's last error from errno and returns SOCKET_ERROR.
int failFromErrno();
int fail(int wsaError);

}  // namespace plat::sockets
