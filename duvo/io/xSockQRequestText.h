#pragma once
// The exact bytes of one request of the HTTP request queue.

#include <cstdint>
#include <string>

struct xSockQRequestTextInput {
  bool post = false;
  bool proxy = false;
  std::string host;       // the service's host name
  uint16_t port = 80;     // the service's port (host order)
  std::string prefix;     // the service's path prefix, may be empty
  std::string userAgent;
  std::string path;       // used unchanged after the "/" of the request line
  std::string headers;    // a non-empty text replaces the standard block
  std::string body;       // appended when not empty
};

// Request line, header block and body. The proxy form names the service's
// real port.
std::string xSockQBuildRequestText(const xSockQRequestTextInput& in);
// True when text holds CR, LF or NUL: such a path or host is never sent.
bool xSockQHasLineBreak(const std::string& text);
