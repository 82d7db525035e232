// Window and thread timers. They are kept by the owner thread's queue and
// turned into WM_TIMER only when that thread retrieves messages.

#include <algorithm>

#include "plat/clock.h"
#include "plat/timer.h"
#include "windows/window_system.h"

namespace plat {
namespace {

using detail::MessageQueue;
using detail::TimerRecord;
using detail::WindowSystem;

DWORD clampInterval(UINT interval) { return std::clamp<DWORD>(interval, kTimerMinimumMs, kTimerMaximumMs); }

// Lock held: creates or replaces the timer and wakes the owner so that it
// recomputes how long it may sleep.
void place(MessageQueue& queue, HWND hwnd, uintptr_t id, DWORD interval, TIMERPROC proc) {
  const DWORD due = tickCount() + interval;
  for (auto& timer : queue.timers) {
    if (timer.hwnd == hwnd && timer.id == id) {
      timer.interval = interval;
      timer.due = due;
      timer.proc = proc;
      queue.notify();
      return;
    }
  }
  queue.timers.push_back(TimerRecord{hwnd, id, interval, due, proc});
  queue.notify();
}

}  // namespace

uintptr_t setTimer(HWND hwnd, uintptr_t id, UINT intervalMs, TIMERPROC proc) {
  const DWORD interval = clampInterval(intervalMs);
  auto& system = WindowSystem::instance();
  if (hwnd) {
    std::lock_guard guard(system.lock);
    auto* window = system.find(hwnd);
    if (!window) return 0;
    auto queue = system.queueOf(window->owner);
    if (!queue) return 0;
    // Id 0 is stored as 1: the id returned is the one WM_TIMER carries and
    // killTimer takes.
    if (id == 0) id = 1;
    place(*queue, hwnd, id, interval, proc);
    return id;
  }
  auto queue = detail::currentQueue();
  std::lock_guard guard(system.lock);
  const bool existing = id && std::any_of(queue->timers.begin(), queue->timers.end(),
                                          [id](const TimerRecord& t) { return !t.hwnd && t.id == id; });
  if (!existing) {
    id = system.nextThreadTimerId++;
    if (system.nextThreadTimerId == 0) system.nextThreadTimerId = 0x1000;
  }
  place(*queue, nullptr, id, interval, proc);
  return id;
}

BOOL killTimer(HWND hwnd, uintptr_t id) {
  auto& system = WindowSystem::instance();
  std::shared_ptr<MessageQueue> queue;
  if (!hwnd) queue = detail::currentQueue();
  std::lock_guard guard(system.lock);
  if (hwnd) {
    auto* window = system.find(hwnd);
    if (!window) return 0;
    queue = system.queueOf(window->owner);
    if (!queue) return 0;
  }
  const auto before = queue->timers.size();
  std::erase_if(queue->timers, [hwnd, id](const TimerRecord& t) { return t.hwnd == hwnd && t.id == id; });
  return queue->timers.size() != before ? 1 : 0;
}

}  // namespace plat
