#pragma once
// Small loopback helpers for the socket tests: a listening socket on
// 127.0.0.1 with a port of the system's choosing, and address records.

#include <arpa/inet.h>

#include "plat/socket.h"

namespace sockettest {

inline sockaddr_in loopback(uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

inline const sockaddr* asAddress(const sockaddr_in& a) { return reinterpret_cast<const sockaddr*>(&a); }

// A listening plat socket and its port.
struct Listener {
  plat::SOCKET socket = plat::INVALID_SOCKET;
  uint16_t port = 0;
  Listener() {
    socket = plat::createSocket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = loopback(0);
    EXPECT_EQ(plat::bindSocket(socket, asAddress(a), sizeof a), 0);
    EXPECT_EQ(plat::listenOnSocket(socket, 8), 0);
    int len = sizeof a;
    plat::localAddress(socket, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
  }
  ~Listener() { plat::closeSocket(socket); }
};

// A port that nothing listens on (bound, then closed).
inline uint16_t closedPort() {
  Listener l;
  return l.port;
}

}  // namespace sockettest
