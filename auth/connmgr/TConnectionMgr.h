#pragma once
// The select()-driven TCP engine: a fixed pool of client connections and of
// listening slots, moved in passes that never wait; between passes an owner
// may wait on the sockets (WaitForActivity) instead of sleeping. Compiled
// from this one source into the authentication library and, with
// ZEV_CONNMGR_SHELL_BUILD, into the shell (other time-out defaults, file
// transfers).
//
// No lock: the owner drives one manager from one thread at a time; every hook
// runs inside Pump (or Disconnect, CloseAll, the destructor) on that thread.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "ConnCodes.h"
#include "TConnection.h"
#include "THostCache.h"
#include "TMessageBlock.h"
#include "plat/socket.h"

namespace connmgr {

class TConnectionMgr {
 public:
  using Clock = std::function<uint32_t()>;
  // Sets the defaults; nothing is allocated until Init.
  TConnectionMgr(int clientConnections, int listeningSockets);
  virtual ~TConnectionMgr();
  TConnectionMgr(const TConnectionMgr&) = delete;
  TConnectionMgr& operator=(const TConnectionMgr&) = delete;

  virtual void HandleConnect(TConnection* conn);
  virtual void HandleAccept(TConnection* conn);
  virtual void HandleClose(TConnection* conn);
  // Starts sockets, allocates the pools and the host cache: an E_ code.
  virtual int Init();
  // One pass: time-outs, reads, writes, keep-alives. Never waits.
  virtual void Pump();
  // Sleeps the rest of the pass period.
  virtual void Sleep();
  // Waits up to maxWaitMs for something the next pass acts on: a socket to
  // read or accept, a connect that finished, room for queued output. Returns
  // at once when a connection's state already needs the next pass.
  void WaitForActivity(uint32_t maxWaitMs);
  virtual int Reserved1(int32_t) { return -1; }
  virtual int Reserved2(int32_t) { return -1; }
  virtual bool ListenOptionFlag() { return false; }
  virtual const char* GetName(int32_t) { return "unknown"; }
  virtual void OnKeepAlive(TConnection*) {}
  virtual void OnConnect(TConnection*) {}
  virtual void OnAccept(TConnection*) {}
  virtual void OnClose(TConnection*) {}
  virtual void OnMessage(TConnection*, const uint8_t*, int) {}
  virtual void OnData(TConnection*, const uint8_t*, int) {}
  virtual void SendStatus(TConnection* conn);
  virtual bool MayQueryStatus(uint32_t) { return true; }
  virtual bool HasStatusPort() { return false; }
  virtual uint16_t GetStatusPort() { return 27000; }

  // Starts a non-blocking connect; null with E_FAILURE (not resolved) or E_NOFREE.
  TConnection* Connect(const char* host, uint16_t port, int tag, void* userData, int mode);
  // The address later listeners bind to (network order; 0, the default, is
  // every address). The testbed's servers keep to loopback with it.
  void SetListenAddress(uint32_t address) { listenAddress_ = address; }
#ifdef ZEV_CONNMGR_SHELL_BUILD
  int Listen(uint16_t port, int tag, int mode);
#else
  int Listen(uint16_t port, int tag, int mode, bool delay);
#endif
  // Queues one message of 1..32767 bytes.
  int Send(TConnection* conn, const uint8_t* bytes, int16_t length);
  int SendString(TConnection* conn, const char* text);
  // CS_CONNECTED becomes CS_FLUSHING; E_FAILURE otherwise.
  int Close(TConnection* conn);
  int Disconnect(TConnection* conn);
  int CloseAll();
  int GetState(const TConnection* conn) const { return conn ? conn->state : 0; }
  int GetTag(const TConnection* conn) const { return conn ? conn->tag : 0; }
  int GetMode(const TConnection* conn) const { return conn ? conn->mode : 0; }
  void SetUserData(TConnection* conn, void* data) { conn->userData = data; }
  void* GetUserData(const TConnection* conn) const { return conn->userData; }
#ifdef ZEV_CONNMGR_SHELL_BUILD
  // Longest path a GET request line holds.
  static constexpr size_t kMaxGetPath = 240;
  // Fetches path from host:port over HTTP/1.0 into localFileName (mode 3).
  // A path longer than kMaxGetPath is refused with E_BADVAL.
  TConnection* GetFile(const char* host, uint16_t port, int tag, const char* path, const char* localFileName);
  int GetFileContentLength(const TConnection* conn) const;
  int GetFileStatus(const TConnection* conn) const;
  int GetFileBytesReceived(const TConnection* conn) const;
  // The reply was a 200 whose body arrived whole: as long as its readable
  // Content-Length, or up to the server's close without one. A reply cut
  // short or with a bad length is never complete.
  bool GetFileComplete(const TConnection* conn) const;
#endif

  // Settings and counters.
  // Replaces the millisecond clock; the uptime counts from this moment.
  void SetClock(Clock clock) {
    clock_ = std::move(clock);
    startTime_ = clock_();
  }
  uint32_t Now() const { return clock_(); }
  int LastResult() const { return lastResult_; }
  int CurrentConnections() const { return currentConnections_; }
  int ListeningSockets() const { return listeningSockets_; }
  uint32_t PendingConnects() const { return pendingConnects_; }
  uint32_t MessagesSent() const { return messagesSent_; }
  uint32_t BytesSent() const { return bytesSent_; }
  uint32_t PassCount() const { return passCount_; }
  size_t InboundQueued() const { return inbound_.size(); }
  TConnection* Client(int index) { return clients_ ? &clients_[index] : nullptr; }
  int ClientCount() const { return clientCount_; }
  // Takes the oldest block of the inbound queue (mode 0); the caller releases it.
  TMessageBlock* TakeInbound();

  uint32_t keepAliveInterval;
  uint32_t idleCloseTime;
  uint32_t connectTimeout;
  uint32_t closingTimeout;
#ifdef ZEV_CONNMGR_SHELL_BUILD
  // Longest silence of a file transfer's server, in ms (0: no limit).
  uint32_t receiveTimeout = 0;
#endif
  bool keepAliveOn = false;
  bool idleCloseOn = false;
  bool readSelectOn = true;
  bool writeSelectOn = true;
  uint32_t passPeriod = 17;

 protected:
  // The status page's two lines for the current counters.
  std::string StatusText() const;
  void CloseConnection(TConnection* conn);
  void DropQueued(int index);
  bool ResolveHost(const char* name, uint32_t* address);

  uint32_t bytesSent_ = 0;
  uint32_t bytesReceived_ = 0;
  uint32_t messagesReceived_ = 0;
  uint32_t messagesSent_ = 0;
  uint32_t pendingConnects_ = 0;
  uint32_t longestPass_ = 0;
  uint32_t passCount_ = 0;
  uint32_t totalPassTime_ = 0;
  uint32_t lastPassTime_ = 0;
  uint32_t startTime_ = 0;
  int clientCount_;
  int listenCount_;
  uint32_t listenAddress_ = 0;
  int currentConnections_ = 0;
  int mostConnections_ = 0;
  int listeningSockets_ = 0;
  int lastResult_ = E_SUCCESS;

 private:
  void CheckTimeouts();
  void ReadPass();
  void WritePass();
  void KeepAlivePass();
  void AcceptPass(const plat::SocketSet& ready);
  void AttachAccepted(plat::SOCKET s, TConnection* listener);
  void ReadConnections(const plat::SocketSet& ready);
  void DeliverFrames(TConnection* conn);
  void CheckConnectErrors(const plat::SocketSet& errors);
  void CountConnection();
  bool IsListener(const TConnection* conn) const;
  void OpenStatusPort();
  void HttpBodyFrame(TConnection* conn, const uint8_t* bytes, int length);
  void ReleaseFileRequest(TConnection* conn);

  Clock clock_;
  std::unique_ptr<THostCache> hostCache_;
  std::unique_ptr<TConnection[]> listeners_;
  std::unique_ptr<TConnection[]> clients_;
  std::deque<TMessageBlock*> inbound_;
  plat::WSADATA wsaData_{};
};

}  // namespace connmgr
