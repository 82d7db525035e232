#pragma once
// Helpers for tests whose own thread owns windows: wait while pumping, so
// messages sent by the game thread (cross-thread sends) are served.

#include <chrono>
#include <functional>
#include <vector>

#include "plat/messages.h"
#include "plat/queue.h"

// Pumps the calling thread's messages until `done` is true or the time is up;
// messages for `keep` (WM_QUIT included) are collected instead of dispatched.
inline bool PumpUntil(const std::function<bool()>& done, int timeoutMs, std::vector<plat::MSG>* collected = nullptr) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    plat::waitForMessage(10);
    plat::MSG msg;
    while (plat::peekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE)) {
      if (collected) collected->push_back(msg);
      if (msg.message != plat::WM_QUIT) plat::dispatchMessage(&msg);
    }
  }
  return true;
}

// Handles what is queued now; stale WM_QUITs (from an earlier game) are dropped.
inline void DrainMessages() {
  plat::MSG msg;
  while (plat::peekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE))
    if (msg.message != plat::WM_QUIT) plat::dispatchMessage(&msg);
}

inline bool HasQuit(const std::vector<plat::MSG>& messages, plat::HWND window) {
  for (const plat::MSG& m : messages)
    if (m.message == plat::WM_QUIT && (window == nullptr || m.hwnd == window)) return true;
  return false;
}
