#pragma once
// Runs the test thread's message pump (and optionally the request queue's
// idle step) until a condition holds or a time limit passes.

#include <chrono>
#include <functional>

#include "plat/queue.h"

namespace pump {

// Dispatches messages (calling idle() each pass when given) until done() is
// true or limitMs have passed; returns done().
inline bool until(const std::function<bool()>& done, int limitMs = 10000, const std::function<void()>& idle = {}) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    plat::MSG msg;
    bool any = false;
    while (plat::peekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE)) {
      plat::dispatchMessage(&msg);
      any = true;
      if (done()) return true;
    }
    if (idle) idle();
    if (!any) plat::waitForMessage(5);
  }
  return true;
}

// Pumps for ms milliseconds whatever happens.
inline void forMs(int ms, const std::function<void()>& idle = {}) {
  until([] { return false; }, ms, idle);
}

}  // namespace pump
