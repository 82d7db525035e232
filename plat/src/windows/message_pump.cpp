// Posting, retrieval (get, peek, wait) and dispatch.

#include <chrono>
#include <optional>

#include "plat/clock.h"
#include "plat/display.h"
#include "plat/input.h"
#include "plat/keys.h"
#include "plat/queue.h"
#include "plat/thread.h"
#include "windows/remote_windows.h"
#include "windows/window_system.h"

namespace plat {
namespace {

using detail::MessageQueue;
using detail::SentMessage;
using detail::WindowSystem;
using Clock = std::chrono::steady_clock;

struct Filter {
  HWND hwnd = nullptr;
  UINT min = 0;
  UINT max = 0;

  bool window(HWND candidate) const {
    if (!hwnd) return true;
    if (hwnd == threadMessagesOnly()) return candidate == nullptr;
    return candidate == hwnd;
  }
  bool code(UINT message) const { return (min == 0 && max == 0) || (message >= min && message <= max); }
};

MSG makeMessage(WindowSystem& system, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG m;
  m.hwnd = hwnd;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = tickCount();
  m.pt = system.cursor;
  return m;
}

// Lock held. The window a key waiting for the focus goes to when read now:
// the key target when it is this thread's, else the window it came in at;
// null when neither is there any more.
HWND keyAddressee(WindowSystem& system, const MessageQueue& queue, HWND cameInAt) {
  const HWND now = system.keyTarget();
  if (now && system.find(now)->owner == queue.thread) return now;
  return system.find(cameInAt) ? cameInAt : nullptr;
}

// Lock held. Finds the next message by the order documented in queue.h.
bool takeAvailable(WindowSystem& system, MessageQueue& queue, const Filter& filter, bool remove, MSG* out) {
  for (auto it = queue.posted.begin(); it != queue.posted.end();) {
    HWND hwnd = it->hwnd;
    if (it->inputState & detail::kKeyToFocusAtRead) {
      hwnd = keyAddressee(system, queue, it->hwnd);
      if (!hwnd) {
        it = queue.posted.erase(it);  // no window of this thread is left to take it
        continue;
      }
    }
    if (filter.window(hwnd) && filter.code(it->message)) {
      *out = *it;
      out->hwnd = hwnd;
      out->inputState &= ~detail::kKeyToFocusAtRead;
      if (remove) {
        if (it == queue.posted.begin()) queue.posted.pop_front();
        else queue.posted.erase(it);
      }
      return true;
    }
    ++it;
  }
  if (queue.quitPending && (!filter.hwnd || filter.hwnd == threadMessagesOnly())) {
    *out = makeMessage(system, nullptr, WM_QUIT, static_cast<WPARAM>(queue.quitCode), 0);
    if (remove) queue.quitPending = false;
    return true;
  }
  if (filter.code(WM_PAINT)) {
    for (auto& [value, window] : system.windows) {
      if (window->owner == queue.thread && window->invalid && !window->destroying && filter.window(window->handle) &&
          system.visibleChain(window.get())) {
        *out = makeMessage(system, window->handle, WM_PAINT, 0, 0);
        return true;
      }
    }
  }
  if (filter.code(WM_TIMER) && !queue.timers.empty()) {
    const DWORD now = tickCount();
    for (auto& timer : queue.timers) {
      if (detail::tickReached(now, timer.due) && filter.window(timer.hwnd)) {
        *out = makeMessage(system, timer.hwnd, WM_TIMER, timer.id, reinterpret_cast<LPARAM>(timer.proc));
        if (remove) timer.due = now + timer.interval;
        return true;
      }
    }
  }
  return false;
}

// Lock held. Milliseconds until the next matching timer is due (or `limit`).
DWORD msUntilNextTimer(MessageQueue& queue, const Filter& filter, DWORD limit) {
  if (!filter.code(WM_TIMER) || queue.timers.empty()) return limit;
  const DWORD now = tickCount();
  DWORD best = limit;
  for (auto& timer : queue.timers) {
    if (!filter.window(timer.hwnd)) continue;
    const auto left = static_cast<int32_t>(timer.due - now);
    const DWORD wait = left <= 0 ? 0 : static_cast<DWORD>(left);
    if (wait < best) best = wait;
  }
  return best;
}

enum class Mode { peek, get, waitOnly };

// The one loop behind get, peek and waitForMessage: handles sent messages,
// then looks for a message, then (get/wait) sleeps until something changes.
bool pump(Mode mode, MSG* out, const Filter& filter, bool remove, DWORD timeoutMs) {
  const auto& queue = detail::currentQueue();
  auto& system = WindowSystem::instance();
  presentDirtyWindows();
  activeDisplayBackend().pumpEvents();
  const bool limited = mode == Mode::waitOnly && timeoutMs != 0xFFFFFFFFu;
  const auto deadline = limited ? Clock::now() + std::chrono::milliseconds(timeoutMs) : Clock::time_point{};
  std::unique_lock lock(system.lock);
  // While in here (and not in user code) the thread counts as responsive.
  auto leave = [&](bool result) {
    queue->waiting = false;
    return result;
  };
  queue->waiting = true;
  // The thread's sockets are looked at on entry and whenever a sleep ended
  // because one of them was ready: their notices are made here, by the owner.
  bool collectDue = true;
  for (;;) {
    // Only compared with the hung-thread threshold of seconds: the coarse
    // clock, a fraction of the cost of a precise read on every pass, will do.
    queue->lastPumpTick = coarseTickCount();
    if (collectDue) {
      collectDue = false;
      if (std::shared_ptr<detail::QueueWaitSource> source = queue->waitSource; source && source->active()) {
        lock.unlock();
        source->collect();
        lock.lock();
        continue;
      }
    }
    if (!queue->incoming.empty()) {
      auto sent = queue->incoming.front();
      queue->incoming.pop_front();
      if (sent->state != SentMessage::State::queued) continue;
      sent->state = SentMessage::State::running;
      queue->waiting = false;
      lock.unlock();
      try {
        detail::handleSentMessage(sent);
      } catch (...) {
        lock.lock();
        leave(false);
        throw;
      }
      lock.lock();
      queue->waiting = true;
      // A loop that checks a condition between waits must see what the send
      // changed at once, not one time-out later.
      if (mode == Mode::waitOnly) {
        MSG ignored;
        return leave(takeAvailable(system, *queue, filter, false, &ignored));
      }
      continue;
    }
    MSG found;
    if (takeAvailable(system, *queue, filter, mode != Mode::waitOnly && remove, &found)) {
      if (mode != Mode::waitOnly) {
        *out = found;
        queue->lastMessageTime = found.time;
      }
      return leave(true);
    }
    if (mode == Mode::peek) return leave(false);
    if (mode == Mode::waitOnly && queue->wakeRequested) {
      queue->wakeRequested = false;
      return leave(false);
    }
    DWORD sleepMs = msUntilNextTimer(*queue, filter, 0xFFFFFFFFu);
    if (limited) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return leave(false);
      if (static_cast<uint64_t>(left) < sleepMs) sleepMs = static_cast<DWORD>(left);
    }
    if (sleepMs == 0xFFFFFFFFu) {
      collectDue = queue->sleep(lock, nullptr, true);
    } else {
      const auto until = Clock::now() + std::chrono::milliseconds(sleepMs);
      collectDue = queue->sleep(lock, &until, true);
    }
  }
}

BOOL postTo(const std::shared_ptr<MessageQueue>& queue, WindowSystem& system, HWND hwnd, UINT message,
            WPARAM wParam, LPARAM lParam) {
  if (!queue || queue->ended || queue->posted.size() >= kQueueLimit) return 0;
  queue->posted.push_back(makeMessage(system, hwnd, message, wParam, lParam));
  queue->notify();
  return 1;
}

// The keys that type a character but make no text input.
BYTE characterForKey(UINT key) {
  switch (key) {
    case VK_BACK: return 8;
    case VK_TAB: return 9;
    case VK_RETURN: return 13;
    case VK_ESCAPE: return 27;
    default: return 0;
  }
}

}  // namespace

namespace detail {

bool postInputMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, DWORD inputState) {
  auto& system = WindowSystem::instance();
  std::lock_guard guard(system.lock);
  auto* window = system.find(hwnd);
  if (!window) return false;
  auto queue = system.queueOf(window->owner);
  if (!queue || queue->ended || queue->posted.size() >= kQueueLimit) return false;
  MSG m = makeMessage(system, hwnd, message, wParam, lParam);
  m.inputState = inputState;
  queue->posted.push_back(m);
  queue->notify();
  return true;
}

bool postTaskToThread(ThreadId thread, std::function<void()> task) {
  auto& system = WindowSystem::instance();
  std::lock_guard guard(system.lock);
  auto queue = system.queueOf(thread);
  if (!queue || queue->ended) return false;
  auto sent = std::make_shared<SentMessage>();
  sent->task = [task = std::move(task)] {
    task();
    return LRESULT{0};
  };
  queue->incoming.push_back(sent);
  queue->notify();
  return true;
}

}  // namespace detail

BOOL postMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto& system = WindowSystem::instance();
  if (!hwnd) {
    auto queue = detail::currentQueue();
    std::lock_guard guard(system.lock);
    return postTo(queue, system, nullptr, message, wParam, lParam);
  }
  if (detail::isRemoteHandle(hwnd)) return detail::remotePost(hwnd, message, wParam, lParam) ? 1 : 0;
  std::lock_guard guard(system.lock);
  auto* window = system.find(hwnd);
  if (!window) return 0;
  return postTo(system.queueOf(window->owner), system, hwnd, message, wParam, lParam);
}

BOOL postThreadMessage(ThreadId thread, UINT message, WPARAM wParam, LPARAM lParam) {
  auto& system = WindowSystem::instance();
  std::lock_guard guard(system.lock);
  return postTo(system.queueOf(thread), system, nullptr, message, wParam, lParam);
}

void postQuitMessage(int exitCode) {
  auto queue = detail::currentQueue();
  auto& system = WindowSystem::instance();
  std::lock_guard guard(system.lock);
  queue->quitPending = true;
  queue->quitCode = exitCode;
  queue->notify();
}

BOOL getMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  if (!msg) return -1;
  if (hwnd && hwnd != threadMessagesOnly() && !isWindow(hwnd)) return -1;
  pump(Mode::get, msg, Filter{hwnd, filterMin, filterMax}, true, 0xFFFFFFFFu);
  return msg->message == WM_QUIT ? 0 : 1;
}

BOOL peekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
  if (!msg) return 0;
  return pump(Mode::peek, msg, Filter{hwnd, filterMin, filterMax}, (removeFlags & PM_REMOVE) != 0, 0) ? 1 : 0;
}

bool waitForMessage(DWORD timeoutMs) { return pump(Mode::waitOnly, nullptr, Filter{}, false, timeoutMs); }

DWORD msgWaitForMultipleObjects(DWORD count, const HANDLE* handles, DWORD timeoutMs) {
  if (count >= MAXIMUM_WAIT_OBJECTS || (count > 0 && !handles)) return WAIT_FAILED;
  const bool limited = timeoutMs != INFINITE;
  const auto deadline = limited ? Clock::now() + std::chrono::milliseconds(timeoutMs) : Clock::time_point{};
  auto msLeft = [&]() -> DWORD {
    if (!limited) return INFINITE;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<DWORD>(left);
  };
  // No objects: the pump's own wait, which also watches the thread's sockets.
  // It ends early for a wake or a sent message; this wait goes on until a
  // message is there or the time is up.
  if (count == 0) {
    for (;;) {
      const DWORD left = msLeft();
      if (pump(Mode::waitOnly, nullptr, Filter{}, false, left)) return WAIT_OBJECT_0;
      if (limited && msLeft() == 0) return WAIT_TIMEOUT;
    }
  }
  auto queue = detail::currentQueue();
  auto& system = WindowSystem::instance();
  std::vector<HANDLE> all(handles, handles + count);
  {
    std::lock_guard guard(system.lock);
    all.push_back(queue->wakeEvent());
  }
  for (;;) {
    // Objects first (a poll), so a signalled object is never starved by a busy queue.
    const DWORD polled = waitForMultipleObjects(count, all.data(), false, 0);
    if (polled == WAIT_FAILED) return WAIT_FAILED;
    if (polled < WAIT_OBJECT_0 + count) return polled;
    // Serves sent messages, makes socket notices and tells whether a message is there.
    if (pump(Mode::waitOnly, nullptr, Filter{}, false, 0)) return WAIT_OBJECT_0 + count;
    DWORD sleepMs = INFINITE;
    std::shared_ptr<detail::QueueWaitSource> source;
    {
      std::lock_guard guard(system.lock);
      sleepMs = msUntilNextTimer(*queue, Filter{}, INFINITE);
      if (queue->waitSource && queue->waitSource->active()) source = queue->waitSource;
    }
    if (limited) {
      const DWORD left = msLeft();
      if (left == 0) return WAIT_TIMEOUT;
      if (left < sleepMs) sleepMs = left;
    }
    DWORD woken;
    {
      // A wait on handles cannot watch the sockets itself: a helper does.
      std::optional<detail::ForeignWaitWatch> watch;
      if (source) watch.emplace(queue->thread, source);
      woken = waitForMultipleObjects(count + 1, all.data(), false, sleepMs);
    }
    if (woken == WAIT_FAILED) return WAIT_FAILED;
    if (woken < WAIT_OBJECT_0 + count) return woken;
    // The queue's event or a due timer: look again.
  }
}

void wakeThread(ThreadId thread) {
  auto& system = WindowSystem::instance();
  std::lock_guard guard(system.lock);
  if (auto queue = system.queueOf(thread)) {
    queue->wakeRequested = true;
    queue->notify();
  }
}

LRESULT dispatchMessage(const MSG* msg) {
  if (!msg) return 0;
  auto& system = WindowSystem::instance();
  if (msg->message == WM_TIMER && msg->lParam != 0) {
    TIMERPROC proc = nullptr;
    {
      auto queue = detail::currentQueue();
      std::lock_guard guard(system.lock);
      for (auto& timer : queue->timers)
        if (timer.hwnd == msg->hwnd && timer.id == msg->wParam &&
            reinterpret_cast<LPARAM>(timer.proc) == msg->lParam)
          proc = timer.proc;
    }
    // Only a procedure a live timer of this thread was given is ever called:
    // a posted WM_TIMER carrying an address of its own must not become a jump.
    if (proc) proc(msg->hwnd, WM_TIMER, msg->wParam, tickCount());
    return 0;
  }
  if (!msg->hwnd) return 0;
  {
    std::lock_guard guard(system.lock);
    auto* window = system.find(msg->hwnd);
    if (!window || window->owner != currentThreadId()) return 0;
  }
  return detail::callProcedure(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL translateMessage(const MSG* msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return 0;
  // Every other character comes from text input, so none comes twice.
  const BYTE typed = characterForKey(static_cast<UINT>(msg->wParam & 0xFF));
  if (!typed) return 0;
  auto& system = WindowSystem::instance();
  auto queue = detail::currentQueue();
  std::lock_guard guard(system.lock);
  // The character comes next, before anything queued behind the key.
  MSG character = makeMessage(system, msg->hwnd, msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, typed, msg->lParam);
  character.inputState = msg->inputState;
  queue->posted.push_front(character);
  return 1;
}

DWORD getMessageTime() {
  auto queue = detail::currentQueue();
  std::lock_guard guard(WindowSystem::instance().lock);
  return queue->lastMessageTime;
}

}  // namespace plat
