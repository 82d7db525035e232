#pragma once
// The exact bytes of one request of the HTTP request queue.

#include <cstdint>
#include <string>

#include "duvo/core/xAllocator.h"

struct xSockQRequestTextInput {
  bool post = false;
  bool proxy = false;
  xString host;           // the service's host name
  uint16_t port = 80;     // the service's port (host order)
  xString prefix;         // the service's path prefix, may be empty
  xString userAgent;
  xString path;     // used unchanged after the "/" of the request line
  xString headers;  // a non-empty text replaces the standard block
  xString body;     // appended when not empty
};

// Request line, header block and body. The proxy form names the service's
// real port.
xString xSockQBuildRequestText(const xSockQRequestTextInput& in);
// True when text holds CR, LF or NUL: such a path or host is never sent.
bool xSockQHasLineBreak(const xString& text);
// True for a caller's header block that can only be its own header: empty
// (the standard block is sent), or lines each ended by CR LF, without NUL or
// any other CR or LF, and ended by the one empty line.
bool xSockQHeaderBlockIsWellFormed(const xString& block);
