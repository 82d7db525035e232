#pragma once
#include <string>

namespace zevauth {

// A server's host text and port.
struct ServerAddress {
  std::string host;
  int port = 80;
  // "host" (port 80) or "host:port"; the last colon counts, a bare colon gives 0.
  static ServerAddress Parse(const std::string& text);
  bool operator==(const ServerAddress& other) const { return host == other.host && port == other.port; }
};

}  // namespace zevauth
