/*
 * Wraps one TCP socket handle and the flags that say what may be done with it. The handle is
 * created by Open or handed over by Attach; it is then bound and listened on, or given a peer and
 * connected, and Close resets the object for another Open. Receive and SendBytes refuse to run
 * until connected_ is set, which a successful ConnectToPeer or an Attach does. Most failing calls
 * leave their code in lastError_, and later successes do not clear it.
 */
#include "TSocket.h"

#include <netinet/tcp.h>

#include <cstring>

namespace connmgr {

namespace {
// A peer that keeps sending while we close must not hold the pass: the drain
// after shutdown reads at most this many chunks.
constexpr int kMaxDrainChunks = 64;
}  // namespace

TSocket::~TSocket() {
  if (open_) {
    TSocket::Shutdown();
    TSocket::Close();
  }
}

bool TSocket::Open() {
  if (open_) return true;
  open_ = true;
  std::memset(&address_, 0, sizeof address_);
  // Attach stores its handle before calling Open, so a socket is created only when none is held.
  if (handle_ == plat::INVALID_SOCKET) {
    handle_ = plat::createSocket(AF_INET, SOCK_STREAM, 0);
    if (handle_ == plat::INVALID_SOCKET) {
      lastError_ = plat::lastSocketError();
      open_ = false;
      return false;
    }
  }
  address_.sin_family = AF_INET;
  address_.sin_port = htons(port_);
  address_.sin_addr.s_addr = INADDR_ANY;
  return true;
}

void TSocket::Shutdown() {
  if (!open_ || handle_ == plat::INVALID_SOCKET) return;
  shuttingDown_ = true;
  // Ends the sending side first, then discards what the peer still sends, because closing with
  // unread input can make TCP reset the connection and lose data already sent. The drain takes at
  // most 64 * 512 = 32768 bytes and stops early at the peer's close or an error.
  plat::shutdownSocket(handle_, plat::SD_SEND);
  uint8_t chunk[512];
  for (int i = 0; i < kMaxDrainChunks; ++i) {
    if (plat::receiveBytes(handle_, chunk, sizeof chunk, 0) <= 0) break;
  }
}

void TSocket::Close() {
  // shuttingDown_ keeps a Shutdown already done from draining a second time.
  if (!shuttingDown_) TSocket::Shutdown();
  if (handle_ != plat::INVALID_SOCKET) plat::closeSocket(handle_);
  handle_ = plat::INVALID_SOCKET;
  resolvedAddress_ = 0;
  hostName_[0] = 0;
  connected_ = shuttingDown_ = open_ = listening_ = false;
  blocking_ = true;
}

bool TSocket::IsConnected() const { return handle_ != plat::INVALID_SOCKET && open_ && connected_; }

// Takes over the handle: a different one held before is closed, the same one is kept. blocking_ is
// left as it was, whatever mode the new handle is in.
void TSocket::Attach(plat::SOCKET handle) {
  if (IsConnected()) Shutdown();
  if (handle_ != plat::INVALID_SOCKET && handle_ != handle) plat::closeSocket(handle_);
  handle_ = handle;
  shuttingDown_ = false;
  if (!open_) Open();
  connected_ = true;
}

bool TSocket::MakeNonBlocking() {
  if (plat::setNonBlocking(handle_, true) != 0) {
    lastError_ = plat::lastSocketError();
    return false;
  }
  blocking_ = false;
  return true;
}

uint32_t TSocket::PeerAddress() {
  sockaddr_in peer{};
  int length = sizeof peer;
  if (plat::peerAddress(handle_, reinterpret_cast<sockaddr*>(&peer), &length) != 0) {
    lastError_ = plat::lastSocketError();
    return 0;
  }
  return peer.sin_addr.s_addr;
}

// Returns 0 when no error is pending. Reading SO_ERROR also clears it, so a second call may no
// longer see the same error.
int TSocket::PendingSocketError() {
  int error = 0;
  int length = sizeof error;
  if (plat::getSocketOption(handle_, SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
    lastError_ = plat::lastSocketError();
    return lastError_;
  }
  return error;
}

int TSocket::ReceiveBufferSize() {
  int size = 0;
  int length = sizeof size;
  if (plat::getSocketOption(handle_, SOL_SOCKET, SO_RCVBUF, &size, &length) != 0) {
    lastError_ = plat::lastSocketError();
    return 0;
  }
  return size;
}

bool TSocket::GetNoDelay() {
  int value = 0;
  int length = sizeof value;
  if (plat::getSocketOption(handle_, IPPROTO_TCP, plat::kTcpNoDelayOption, &value, &length) != 0) return false;
  return value != 0;
}

bool TSocket::SetNoDelay(bool on) {
  int value = on ? 1 : 0;
  if (plat::setSocketOption(handle_, IPPROTO_TCP, plat::kTcpNoDelayOption, &value, sizeof value) != 0) {
    lastError_ = plat::lastSocketError();
    return false;
  }
  return true;
}

bool TSocket::BindAny(uint16_t port, uint32_t address) {
  if (port == 0) return false;
  port_ = port;
  int reuse = 1;
  // Lets a restarted listener bind while old connections on the port linger in TIME_WAIT. It must
  // come before the bind to have effect.
  plat::setSocketOption(handle_, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
  address_.sin_family = AF_INET;
  address_.sin_port = htons(port);
  address_.sin_addr.s_addr = address ? address : INADDR_ANY;
  if (plat::bindSocket(handle_, reinterpret_cast<sockaddr*>(&address_), sizeof address_) != 0) {
    lastError_ = plat::lastSocketError();
    return false;
  }
  return true;
}

// Needs BindAny first: port is only checked for 0 here, and the socket listens where it was bound.
bool TSocket::ListenOn(uint16_t port) {
  if (port == 0) return false;
  if (plat::listenOnSocket(handle_, 5) != 0) {
    lastError_ = plat::lastSocketError();
    return false;
  }
  listening_ = true;
  return true;
}

plat::SOCKET TSocket::Accept() {
  sockaddr_in peer{};
  int length = sizeof peer;
  plat::SOCKET s = plat::acceptConnection(handle_, reinterpret_cast<sockaddr*>(&peer), &length);
  if (s == plat::INVALID_SOCKET) lastError_ = plat::lastSocketError();
  return s;
}

void TSocket::SetPeer(const char* host, uint32_t address, uint16_t port) {
  std::strncpy(hostName_, host, kHostNameSize - 1);
  hostName_[kHostNameSize - 1] = 0;
  resolvedAddress_ = address;
  port_ = port;
}

// Connects to resolvedAddress_; the host name only has to be non-empty. A non-blocking connect
// still under way normally takes the error path too, so lastError_ must be read to tell it from a
// failure.
bool TSocket::ConnectToPeer() {
  if (hostName_[0] == 0 || port_ == 0 || handle_ == plat::INVALID_SOCKET || !open_) return false;
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(port_);
  peer.sin_addr.s_addr = resolvedAddress_;
  if (plat::connectSocket(handle_, reinterpret_cast<sockaddr*>(&peer), sizeof peer) != 0) {
    lastError_ = plat::lastSocketError();
    return false;
  }
  connected_ = true;
  return true;
}

int TSocket::Receive(uint8_t* dest, int size) {
  // The socket's own test: a closing connection still reads and writes.
  if (!TSocket::IsConnected()) return -1;
  const int n = plat::receiveBytes(handle_, dest, size, 0);
  if (n == plat::SOCKET_ERROR) {
    lastError_ = plat::lastSocketError();
    // A reset counts as the peer's close (0), while -1 covers other errors, including a
    // non-blocking socket with nothing to read.
    return lastError_ == plat::WSAECONNRESET ? 0 : -1;
  }
  if (n == 0 && blocking_) Shutdown();
  return n;
}

int TSocket::SendBytes(const uint8_t* bytes, int n) {
  if (!TSocket::IsConnected()) return -1;
  int total = 0;
  // Makes up to sendRetries_ + 1 calls and may return less than n. If 600 of 1000 bytes go out and
  // the next call would block, the result is 600 and the caller must resume from there. Another
  // error returns -1 even after part was sent.
  for (int attempt = 0; attempt <= sendRetries_ && total < n; ++attempt) {
    const int sent = plat::sendBytes(handle_, bytes + total, n - total, 0);
    if (sent == plat::SOCKET_ERROR) {
      lastError_ = plat::lastSocketError();
      return lastError_ == plat::WSAEWOULDBLOCK ? total : -1;
    }
    total += sent;
  }
  return total;
}

}  // namespace connmgr
