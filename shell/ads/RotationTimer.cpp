/*
 * Turns window-timer expiries into a set event. Start enters the event under a new id in a
 * process-wide map and sets the timer; Expired, which gets only that id, looks the event up there.
 * Kill clears the object's fields, ends the timer and removes the entry.
 */
#include "ads/RotationTimer.h"

#include <atomic>
#include <map>
#include <mutex>

#include "plat/timer.h"

namespace shell::ads {

namespace {

// Timer ids to the events they set; ids are never reused, so a late expiry
// of a killed timer finds nothing.
std::mutex& Registry() {
  static std::mutex lock;
  return lock;
}
std::map<uintptr_t, plat::HANDLE>& Events() {
  static std::map<uintptr_t, plat::HANDLE> events;
  return events;
}
std::atomic<uintptr_t> nextId{0x7A00};

void Expired(plat::HWND, plat::UINT, uintptr_t id, plat::DWORD) {
  std::lock_guard<std::mutex> hold(Registry());
  auto it = Events().find(id);
  if (it != Events().end()) plat::setEvent(it->second);
}

}  // namespace

bool RotationTimer::Start(plat::HWND window, uint32_t periodMs, plat::HANDLE event) {
  // Runs before the window check, so a failed Start also leaves no earlier timer running.
  Kill();
  if (!window) return false;
  const uintptr_t id = nextId++;
  {
    // Entered before the timer is set, so even the first expiry finds its event.
    std::lock_guard<std::mutex> hold(Registry());
    Events()[id] = event;
  }
  if (plat::setTimer(window, id, periodMs, &Expired) == 0) {
    std::lock_guard<std::mutex> hold(Registry());
    Events().erase(id);
    return false;
  }
  window_ = window;
  id_ = id;
  return true;
}

void RotationTimer::Kill() {
  const plat::HWND window = window_;
  const uintptr_t id = id_;
  window_ = nullptr;
  id_ = 0;
  if (!id) return;
  plat::killTimer(window, id);
  std::lock_guard<std::mutex> hold(Registry());
  Events().erase(id);
}

bool RotationTimer::Exists() const { return id_ != 0; }

}  // namespace shell::ads
