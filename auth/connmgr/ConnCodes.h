#pragma once
// Result codes of the connection manager's operations and the states of its
// connections. Naming: classes T..., operations in UpperCamelCase, as the
// rest of the authentication library.

namespace connmgr {

enum ResultCode : int {
  E_FAILURE = -1,
  E_SUCCESS = 0,
  E_MEMORY = 1,
  E_NOFREE = 2,
  E_INITFAIL = 3,
  E_BINDFAIL = 4,
  E_LISTENFAIL = 5,
  E_WSOCK = 6,
  E_BADVAL = 7,
  E_NOTCONNECTED = 8,
  E_FILEOPEN = 9,
  E_LAST = 10,
};

enum ConnState : int {
  CS_CLOSED = 0,
  CS_PENDING = 1,
  CS_CONNECTED = 2,
  CS_CONNECT_FAILED = 3,
  CS_CLOSING = 4,
  CS_CLOSED_BY_ERROR = 5,
  CS_ABOUT_TO_CLOSE = 6,
  CS_FLUSHING = 7,
};

// Framing modes of a connection.
enum FramingMode : int {
  kModeQueued = 0,    // u16 self-counting frames to the inbound queue
  kModeMessage = 1,   // u16 self-counting frames to OnMessage
  kModeBlock = 2,     // blocks ending in four CR/LF bytes
  kModeHttpFile = 3,  // HTTP/1.0 reply into a file
  kModeStatus = 4,    // the status port
  kModeRaw = 5,       // every buffered byte to OnData
};

// The library build's defaults; the shell build has its own (TConnectionMgr.h).
constexpr int kMaxIoChunk = 1024;

}  // namespace connmgr
