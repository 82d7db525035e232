#pragma once
// LineTransport on the game library's socket layer, the one line connections
// use unless a test installs its own: one TCP socket with read, write,
// connect and close notices, and an asynchronous host lookup. Holds a counted
// start-up of the socket layer while it lives. Notices are produced while the
// game thread pumps its messages.

#include <cstdint>

#include "game/net/LineTransport.h"

class XSockLineTransport : public LineTransport {
 public:
  XSockLineTransport();
  ~XSockLineTransport() override;

  bool StartLookup(const char* host, LineTransportSink* sink) override;
  uint32_t LookupResult() const override { return lookupAddress_; }
  bool Open(uint32_t address, uint16_t port, LineTransportSink* sink) override;
  int Send(const char* data, int length, int32_t* error) override;
  int Receive(char* data, int length, int32_t* error) override;
  void Close() override;

 private:
  static long onNotice(long value, unsigned short event, void* user, unsigned short error);

  short socket_ = -1;
  short lookup_ = 0;
  bool started_ = false;
  LineTransportSink* sink_ = nullptr;
  uint32_t lookupAddress_ = 0;
  char hostEntry_[1024];
};
