#pragma once
// AdExchange: one hand-written HTTP/1.0 exchange at a time over a raw
// connection of the connection manager, the common part of the ad manager
// and the ad click-through. It opens the connection after a short pause,
// sends the request text once connected, collects the reply up to a cap,
// and closes a connection that stays silent too long or grows past the cap.
// Only the current connection's events reach the derived class: a slot the
// connection manager closes after reporting its failed connect is no second
// failure.
//
// Threads: everything on the worker thread, which drives the connection
// manager alone (PumpOnce in its loop).

#include <cstdint>
#include <string>

#include "ServerAddress.h"
#include "TConnectionMgr.h"
#include "core/ZEVworkerThread.h"

namespace shell::ads {

class AdExchange : public connmgr::TConnectionMgr, public ZEVworkerThread {
 public:
  struct Limits {
    size_t maxReplyBytes = 0;
    uint32_t connectTimeout = 20000;
    uint32_t inactivity = 8000;  // without received data
    uint32_t openPause = 100;    // before each connection is opened
  };
  enum class OpenResult { kOpened, kStopped, kFailed };

  static constexpr int kClientConnections = 6;

  explicit AdExchange(const Limits& limits);

 protected:
  // Pauses, then starts connecting to server; the request is sent once the
  // connection is up. kFailed when no connection could be opened (name not
  // resolved, no free slot), kStopped when the worker was asked to stop.
  OpenResult OpenExchange(const zevauth::ServerAddress& server, const std::string& request);
  // One turn of the worker's loop: a pass of the connection manager, the
  // silence and size checks, the pass's sleep.
  void PumpOnce();

  // The current exchange failed to connect (it is forgotten already).
  virtual void OnConnectFailed() = 0;
  // The current exchange's connection closed in `state` (CS_CLOSING or
  // CS_CLOSED_BY_ERROR); Reply() holds what came.
  virtual void OnExchangeClosed(int state) = 0;

  const std::string& Reply() const { return response_; }
  // The connection was closed for silence, or for a reply over the cap.
  bool TimedOut() const { return timedOut_; }
  bool Oversized() const { return oversized_; }

 private:
  void OnConnect(connmgr::TConnection* conn) final;
  void OnClose(connmgr::TConnection* conn) final;
  void OnData(connmgr::TConnection* conn, const uint8_t* bytes, int length) final;

  const Limits limits_;
  connmgr::TConnection* current_ = nullptr;
  std::string request_;
  std::string response_;
  uint32_t lastActivity_ = 0;
  bool timedOut_ = false;
  bool oversized_ = false;
};

}  // namespace shell::ads
