#pragma once
// The ad rotation's timer: a window timer on the hidden shell window whose
// every expiry sets one event (the ad manager's go event). The window's
// thread only sets the event; the manager's worker waits on it.
//
// Threads: Start, Kill and Exists from any thread, one at a time (the owner
// serialises them; plat's window timers may be set and killed from another
// thread than the window's); the expiry runs on the window's thread. An
// expiry that races Kill finds no event and does nothing.

#include <cstdint>
#include "plat/sync.h"
#include "plat/types.h"

namespace shell::ads {

class RotationTimer {
 public:
  RotationTimer() = default;
  ~RotationTimer() { Kill(); }
  RotationTimer(const RotationTimer&) = delete;
  RotationTimer& operator=(const RotationTimer&) = delete;

  // Replaces a running timer: every periodMs (at least 10) the event is set.
  // False when the window is gone.
  bool Start(plat::HWND window, uint32_t periodMs, plat::HANDLE event);
  void Kill();
  bool Exists() const;

 private:
  plat::HWND window_ = nullptr;
  uintptr_t id_ = 0;
};

}  // namespace shell::ads
