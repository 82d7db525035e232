#pragma once
// The parts of a request that come from a URL and go into the request line,
// the Host header and the cache key, checked before they are used: a host
// with an optional port, and a path.

#include <cstdint>
#include <optional>
#include <string>

namespace html {

struct HTTPRequestHost {
  std::string name;   // host name or dotted IPv4 address, without the port
  uint16_t port = 80;
};

// Longest host text (name, ':' and port) a request accepts.
constexpr size_t kMaxRequestHostLength = 127;
// Longest path (after encoding) a request accepts.
constexpr size_t kMaxRequestPathLength = 2000;

// Splits "name[:port]": a port is 1 to 65535 in decimal digits only; the name
// is letters, digits, '.', '-' and '_'. Nullopt for anything else, including
// empty or over-long texts.
std::optional<HTTPRequestHost> ParseRequestHost(const std::string& host);

// The path as it may go on the request line, encoded by EncodeUnsafe
// (UrlText.h). Nullopt when the path does not begin with "/" or is too long
// once encoded.
std::optional<std::string> EncodeRequestPath(const std::string& path);

}  // namespace html
