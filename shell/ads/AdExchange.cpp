#include "ads/AdExchange.h"

#include "core/ShellLog.h"

namespace shell::ads {

using connmgr::TConnection;

AdExchange::AdExchange(const Limits& limits) : TConnectionMgr(kClientConnections, 0), limits_(limits) {
  request_.reserve(1024);
  response_.reserve(2048);
}

AdExchange::OpenResult AdExchange::OpenExchange(const zevauth::ServerAddress& server, const std::string& request) {
  request_ = request;
  response_.clear();
  timedOut_ = false;
  oversized_ = false;
  connectTimeout = limits_.connectTimeout;
  if (!SleepUnlessStopped(limits_.openPause)) return OpenResult::kStopped;
  current_ = Connect(server.host.c_str(), uint16_t(server.port), 0, nullptr, connmgr::kModeRaw);
  // The silence clock starts with the connect, so a connection still being
  // opened after a long pause is not taken for a silent one.
  lastActivity_ = Now();
  return current_ ? OpenResult::kOpened : OpenResult::kFailed;
}

void AdExchange::PumpOnce() {
  Pump();
  if (current_ && (oversized_ || Now() - lastActivity_ >= limits_.inactivity)) {
    if (oversized_) {
      WriteShellLog("Ad reply refused: larger than an ad may be");
    } else {
      timedOut_ = true;
    }
    // OnClose forgets the connection and tells the derived class.
    Disconnect(current_);
  }
  TConnectionMgr::Sleep();
}

void AdExchange::OnConnect(TConnection* conn) {
  if (conn != current_) return;
  if (conn->state == connmgr::CS_CONNECTED) {
    timedOut_ = false;
    lastActivity_ = Now();
    Send(conn, reinterpret_cast<const uint8_t*>(request_.data()), int16_t(request_.size()));
    return;
  }
  // The connection manager closes this slot next; that close is not ours.
  current_ = nullptr;
  OnConnectFailed();
}

void AdExchange::OnData(TConnection* conn, const uint8_t* bytes, int length) {
  if (conn != current_ || length <= 0) return;
  lastActivity_ = Now();
  // A reply larger than any ad is dropped whole; PumpOnce closes it.
  if (oversized_ || response_.size() + size_t(length) > limits_.maxReplyBytes) {
    oversized_ = true;
    return;
  }
  response_.append(reinterpret_cast<const char*>(bytes), size_t(length));
}

void AdExchange::OnClose(TConnection* conn) {
  if (conn != current_) return;
  current_ = nullptr;
  if (conn->state == connmgr::CS_CLOSING || conn->state == connmgr::CS_CLOSED_BY_ERROR)
    OnExchangeClosed(conn->state);
}

}  // namespace shell::ads
