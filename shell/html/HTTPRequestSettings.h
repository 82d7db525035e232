#pragma once
// The times and tries of a request, with the clock it measures them by.
// The defaults are the product's; tests shorten them or inject a clock whose
// pauses pass at once.

#include <functional>

#include "plat/sync.h"
#include "plat/types.h"

namespace html {

struct HTTPRequestSettings {
  // Each wait for the server (connect, send, each read). A request has no
  // bound on its whole run: a slow transfer goes on as long as data keeps
  // coming, and a body without a length ends at the server's close or after
  // one such wait without data.
  plat::DWORD waitMs = 40000;
  // Pause before a further attempt.
  plat::DWORD retryPauseMs = 2000;
  int attempts = 3;
  // Largest body a request accepts (by Content-Length or read to close).
  uint64_t maxBodySize = 64u << 20;
  // The millisecond clock; empty: plat::tickCount.
  std::function<plat::DWORD()> clock;
  // Pauses up to ms, returning false as soon as `stop` is set; empty: a wait on `stop`.
  std::function<bool(plat::HANDLE stop, plat::DWORD ms)> pause;
};

}  // namespace html
