/*
 * Carries a LineTransport over the xSock calls, one lookup or socket at a time. StartLookup and
 * Open register onNotice with this object as its user, and onNotice passes the notices to the sink
 * given last. Close ends a lookup or a connection and leaves the object ready for another Open.
 */
#include "game/net/XSockLineTransport.h"

#include <netdb.h>
#include <netinet/in.h>

#include <cstring>

#include "duvo/core/xError.h"
#include "duvo/io/xSock.h"

XSockLineTransport::XSockLineTransport() {
  plat::WSADATA data;
  // The first start-up may raise; a transport without the layer refuses to open.
  started_ = xGuard([&] { xSockStartup(nullptr, 0x0101, &data, 12); }) == 0;
}

XSockLineTransport::~XSockLineTransport() {
  Close();
  if (started_) xSockCleanup();
}

long XSockLineTransport::onNotice(long value, unsigned short event, void* user, unsigned short error) {
  auto* self = static_cast<XSockLineTransport*>(user);
  if (!self || !self->sink_) return 0;
  // A notice counts as the lookup's only while no socket is open, so StartLookup needs a closed
  // transport.
  if (self->lookup_ != 0 && self->socket_ < 0) {
    // The lookup's notice: take the first address of the host entry.
    self->lookup_ = 0;
    const auto* entry = reinterpret_cast<const hostent*>(self->hostEntry_);
    if (error == 0 && entry->h_addr_list && entry->h_addr_list[0]) {
      uint32_t network;
      std::memcpy(&network, entry->h_addr_list[0], 4);
      // Host order, as Open expects: the bytes 1, 2, 3, 4 become 0x01020304.
      self->lookupAddress_ = ntohl(network);
    }
    // lookup_ is already 0 here, so a sink that calls Open from this notice does not cancel the
    // finished request.
    self->sink_->OnSocketEvent(value, LINE_EVENT_LOOKUP_DONE, error);
    return 0;
  }
  self->sink_->OnSocketEvent(value, event, error);
  return 0;
}

bool XSockLineTransport::StartLookup(const char* host, LineTransportSink* sink) {
  if (!started_) return false;
  sink_ = sink;
  lookup_ = xSockGetHostByName(host, hostEntry_, sizeof hostEntry_, &XSockLineTransport::onNotice, 1, this);
  return lookup_ != 0;
}

bool XSockLineTransport::Open(uint32_t address, uint16_t port, LineTransportSink* sink) {
  if (!started_) return false;
  Close();
  sink_ = sink;
  socket_ = xSockCreate(AF_INET, SOCK_STREAM, 0, 65536);
  if (socket_ < 0) return false;
  // Notices are asked for before the connect starts, so its outcome finds the callback in place.
  if (xSockSelect(socket_, &XSockLineTransport::onNotice,
                  plat::FD_READ | plat::FD_WRITE | plat::FD_CONNECT | plat::FD_CLOSE, 1, this) != 0) {
    Close();
    return false;
  }
  sockaddr_in to = {};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(address);
  int result = xSockConnect(socket_, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  // kWouldBlock means the connect is under way; LINE_EVENT_CONNECT brings the outcome.
  if (result != 0 && result != kWouldBlock) {
    Close();
    return false;
  }
  return true;
}

int XSockLineTransport::Send(const char* data, int length, int32_t* error) {
  if (socket_ < 0) {
    *error = 10057;
    return -1;
  }
  int n = xSockSend(socket_, data, length, 0, nullptr, 0);
  if (n < 0) *error = xSockGetError();
  return n;
}

int XSockLineTransport::Receive(char* data, int length, int32_t* error) {
  if (socket_ < 0) {
    *error = 10057;
    return -1;
  }
  int n = xSockRecv(socket_, data, length, 0, nullptr, nullptr);
  if (n < 0) *error = xSockGetError();
  return n;
}

void XSockLineTransport::Close() {
  // The lookup was given hostEntry_ to fill and this object to call back, so it must be cancelled
  // before the object goes.
  if (lookup_ != 0) {
    xSockCancelAsyncRequest(lookup_);
    lookup_ = 0;
  }
  if (socket_ >= 0) {
    // Notices are turned off first, as none may follow Close.
    xSockSelect(socket_, nullptr, 0, 0, nullptr);
    xSockClose(socket_);
    socket_ = -1;
  }
}
