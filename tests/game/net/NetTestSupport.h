#pragma once
// Helpers of the game network tests: a scripted transport standing in for the
// socket, and a recording parent object.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "duvo/core/EventHandler.h"
#include "duvo/core/Msg.h"
#include "duvo/core/xError.h"
#include "game/net/LineTransport.h"

// The socket of one connection as a script: what the client sent, and what
// the "server" has put there to be received.
class ScriptedTransport : public LineTransport {
 public:
  static ScriptedTransport* last;  // the most recently made one
  ScriptedTransport() { last = this; }
  ~ScriptedTransport() override {
    if (last == this) last = nullptr;
  }
  bool StartLookup(const char*, LineTransportSink* sink) override {
    sink_ = sink;
    return true;
  }
  uint32_t LookupResult() const override { return 0x7F000001; }
  bool Open(uint32_t address, uint16_t port, LineTransportSink* sink) override {
    sink_ = sink;
    openedAddress = address;
    openedPort = port;
    ++opens;
    open = true;
    return true;
  }
  int Send(const char* data, int length, int32_t* error) override {
    if (sendLimit >= 0 && length > sendLimit) length = sendLimit;
    if (length == 0) {
      *error = kWouldBlock;
      return -1;
    }
    sent.append(data, static_cast<size_t>(length));
    return length;
  }
  int Receive(char* data, int length, int32_t* error) override {
    ++receives;
    // A server ends the link once it has read a QUIT.
    if (incoming.empty() && sent.size() >= 5 && sent.compare(sent.size() - 5, 5, "QUIT\n") == 0) {
      peerClosed = true;
      return 0;
    }
    if (incoming.empty()) {
      *error = kWouldBlock;
      return -1;
    }
    int n = std::min<int>(length, static_cast<int>(incoming.size()));
    incoming.copy(data, static_cast<size_t>(n));
    incoming.erase(0, static_cast<size_t>(n));
    return n;
  }
  void Close() override {
    open = false;
    closedAfterThePeer = peerClosed;
    receivesBeforeClose = receives;
  }

  void Connected() { sink_->OnSocketEvent(1, LINE_EVENT_CONNECT, 0); }
  // Queues server bytes and delivers the readable notice.
  void Deliver(const std::string& bytes) {
    incoming += bytes;
    // A socket notices again while unread data is left.
    while (!incoming.empty()) sink_->OnSocketEvent(1, LINE_EVENT_READ, 0);
  }
  void PeerClosed() { sink_->OnSocketEvent(1, LINE_EVENT_CLOSE, 0); }
  // The lines sent so far (split at LF), emptied.
  std::vector<std::string> TakeLines() {
    std::vector<std::string> lines;
    size_t start = 0, end;
    while ((end = sent.find('\n', start)) != std::string::npos) {
      lines.push_back(sent.substr(start, end - start));
      start = end + 1;
    }
    sent.erase(0, start);
    return lines;
  }

  std::string sent;
  std::string incoming;
  int sendLimit = -1;
  uint32_t openedAddress = 0;
  uint16_t openedPort = 0;
  int opens = 0;
  bool open = false;
  int receives = 0;
  bool peerClosed = false;
  // Of the last transport closed (it goes with its connection): whether the
  // server had ended the link first.
  static inline bool closedAfterThePeer = false;
  static inline int receivesBeforeClose = 0;
  LineTransportSink* sink_ = nullptr;
};

inline void InstallScriptedTransport() {
  SetLineTransportFactory([]() -> LineTransport* { return new ScriptedTransport; });
}

// A parent that records every message it handles, in order.
class Recorder : public EventHandler {
 public:
  explicit Recorder(EventHandler* parent = nullptr) : EventHandler(parent) {}
  int HandleEvent(Msg& event) override {
    received.push_back(event);
    return 1;
  }
  std::vector<int32_t> Codes() const {
    std::vector<int32_t> codes;
    for (const Msg& m : received) codes.push_back(m.GetCode());
    return codes;
  }
  bool Has(int32_t code) const {
    for (const Msg& m : received)
      if (m.GetCode() == code) return true;
    return false;
  }
  const Msg* Last(int32_t code) const {
    for (auto it = received.rbegin(); it != received.rend(); ++it)
      if (it->GetCode() == code) return &*it;
    return nullptr;
  }
  std::vector<Msg> received;
};

// Runs `body` under an error frame and returns the code it raised.
template <class Body>
int16_t Raised(Body&& body) {
  return xGuard(std::forward<Body>(body));
}
