#pragma once
#include <netinet/in.h>

#include <cstdint>

#include "plat/socket.h"

namespace connmgr {

// One IPv4 stream socket with its address, flags and last WinSock error.
// Not thread-safe; owned by one connection record.
class TSocket {
 public:
  static constexpr int kHostNameSize = 80;
  TSocket() = default;
  virtual ~TSocket();
  TSocket(const TSocket&) = delete;
  TSocket& operator=(const TSocket&) = delete;

  // Creates the socket when there is none; true when open.
  virtual bool Open();
  // Shuts sending down and drains (bounded) what the socket still holds.
  virtual void Shutdown();
  // Shutdown unless under way, then closes; the record is empty afterwards.
  virtual void Close();
  virtual bool IsConnected() const;

  // Takes an accepted socket as this record's connected socket.
  void Attach(plat::SOCKET handle);
  bool MakeNonBlocking();
  // Peer IPv4 address in network order, 0 on failure.
  uint32_t PeerAddress();
  // SO_ERROR (reading clears it); the WinSock error when that fails.
  int PendingSocketError();
  int ReceiveBufferSize();
  bool GetNoDelay();
  bool SetNoDelay(bool on);
  // Binds to the port on every address, or on the one given (network order).
  bool BindAny(uint16_t port, uint32_t address = 0);
  bool ListenOn(uint16_t port);
  plat::SOCKET Accept();
  // Non-blocking connect to the resolved address and port.
  bool ConnectToPeer();
  // recv: bytes read, 0 for a close (also a reset), -1 with the error stored.
  int Receive(uint8_t* dest, int size);
  // send with a few retries for partial sends: total sent, -1 on a hard error.
  int SendBytes(const uint8_t* bytes, int n);

  plat::SOCKET Handle() const { return handle_; }
  bool IsOpen() const { return open_; }
  int LastError() const { return lastError_; }
  void SetLastError(int error) { lastError_ = error; }
  void SetPeer(const char* host, uint32_t address, uint16_t port);
  // A non-blocking connect that the passes saw complete.
  void MarkConnected() { connected_ = true; }
  const char* HostName() const { return hostName_; }
  uint16_t Port() const { return port_; }

 protected:
  plat::SOCKET handle_ = plat::INVALID_SOCKET;
  sockaddr_in address_{};
  uint16_t port_ = 0;
  int sendRetries_ = 5;
  int lastError_ = 10000;
  bool blocking_ = true;
  bool connected_ = false;
  bool shuttingDown_ = false;
  bool listening_ = false;
  bool open_ = false;
  char hostName_[kHostNameSize] = {};
  uint32_t resolvedAddress_ = 0;
};

}  // namespace connmgr
