#pragma once
// The byte stream under a LineConnection: an asynchronous TCP socket whose
// notices come back through LineTransportSink on the game thread. The game
// library's socket layer backs it in the product; tests script it.

#include <cstdint>
#include <functional>

// Notice events, with the socket layer's numbers.
enum LineTransportEvent : int32_t {
  LINE_EVENT_LOOKUP_DONE = 0,
  LINE_EVENT_READ = 1,
  LINE_EVENT_WRITE = 2,
  LINE_EVENT_CONNECT = 16,
  LINE_EVENT_CLOSE = 32,
};

constexpr int32_t kWouldBlock = 10035;

class LineTransportSink {
 public:
  virtual ~LineTransportSink() = default;
  // value is 1 for notices of the current socket; error 0 when all is well.
  virtual void OnSocketEvent(int32_t value, int32_t event, int32_t error) = 0;
};

class LineTransport {
 public:
  virtual ~LineTransport() = default;
  // Starts resolving `host`; LINE_EVENT_LOOKUP_DONE follows. False when the
  // lookup cannot start.
  virtual bool StartLookup(const char* host, LineTransportSink* sink) = 0;
  // The first IPv4 address found (host order), after the lookup notice.
  virtual uint32_t LookupResult() const = 0;
  // Creates the socket and starts the connect to address:port; notices go to
  // `sink`. False when the socket, its notices or the connect are refused.
  virtual bool Open(uint32_t address, uint16_t port, LineTransportSink* sink) = 0;
  // Bytes taken (0 or more) or -1 with *error set (kWouldBlock when full).
  virtual int Send(const char* data, int length, int32_t* error) = 0;
  // Bytes read (0 at the end) or -1 with *error set (kWouldBlock when none).
  virtual int Receive(char* data, int length, int32_t* error) = 0;
  // Closes the socket; no notice follows.
  virtual void Close() = 0;
};

// How line connections get their transport: the game library's socket layer
// (XSockLineTransport) unless a test installed its own; null restores the
// socket layer. A factory that gives null makes opening fail with the
// unreachable error.
using LineTransportFactory = std::function<LineTransport*()>;
void SetLineTransportFactory(LineTransportFactory factory);
LineTransport* MakeLineTransport();
