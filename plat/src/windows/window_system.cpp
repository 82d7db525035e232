/*
 * Holds the tables of windows, classes and queues behind one shared lock, and ties each thread's
 * queue to that thread's life. A thread gets its queue on its first call to currentQueue, and a
 * thread-local owner retires it at thread exit, finishing the sends still waiting there and
 * dropping the windows the thread left. The owner sleeps with the lock released, and a notify made
 * under the lock wakes it once the lock is free. The remaining functions follow parent links to
 * answer questions of visibility, ancestry and position, so they need the lock held throughout.
 */
#include "windows/window_system.h"

#include <algorithm>

#include "plat/clock.h"
#include "plat/thread.h"
#include "plat/trace.h"

namespace plat::detail {

// Queues are made on their owner thread, so the parker is the owner's.
MessageQueue::MessageQueue(ThreadId owner) : thread(owner), lastPumpTick(coarseTickCount()), parker_(Parker::current()) {}

MessageQueue::~MessageQueue() {
  if (event_) closeHandle(event_);
}

void MessageQueue::notify() {
  // Only the owner thread ever waits on its queue.
  auto& lock = WindowSystem::instance().lock;
  // One unpark is enough for a sleep: further notifies that arrive before the owner has the lock
  // again find unparkHeld_ set and add nothing.
  if (parked_ && !unparkHeld_) {
    unparkHeld_ = true;
    lock.unparkAfterUnlock(parker_);
  }
  if (event_) lock.setEventAfterUnlock(event_);
}

bool MessageQueue::sleep(std::unique_lock<WakeDeferringMutex>& lock,
                         const std::chrono::steady_clock::time_point* deadline, bool watchSource) {
  // The local copy keeps the source alive while the lock is released, even if waitSource is reset
  // meanwhile.
  std::shared_ptr<QueueWaitSource> source = watchSource ? waitSource : nullptr;
  if (source && !source->active()) source.reset();
  // parked_ is set and the ticket taken before the unlock, so a notify that gets the lock just
  // afterwards already sees a sleeper and issues its wake.
  parked_ = true;
  unparkHeld_ = false;
  const uint32_t ticket = parker_->ticket();
  lock.unlock();
  bool readable = false;
  if (source)
    readable = parker_->sleepOrReadable(ticket, source->descriptor(), deadline);
  else
    parker_->sleep(ticket, deadline);
  lock.lock();
  parked_ = false;
  return readable;
}

HANDLE MessageQueue::wakeEvent() {
  if (!event_) event_ = createEvent(false, false);
  return event_;
}

WindowSystem& WindowSystem::instance() {
  // Never destroyed: detached threads may still post while the process ends.
  static WindowSystem* system = new WindowSystem();
  return *system;
}

WindowRecord* WindowSystem::find(HWND hwnd) {
  auto it = windows.find(valueFromHandle(hwnd));
  return it == windows.end() ? nullptr : it->second.get();
}

HWND WindowSystem::keyTarget() {
  // A stale or disabled focus window falls through to the active one, which must pass the same
  // test.
  for (HWND candidate : {focus, active}) {
    WindowRecord* window = find(candidate);
    if (window && window->enabled) return candidate;
  }
  return nullptr;
}

std::shared_ptr<MessageQueue> WindowSystem::queueOf(ThreadId thread) {
  // The caller gets its own reference, so the queue outlives its removal from the map when its
  // thread ends.
  auto it = queues.find(thread);
  return it == queues.end() ? nullptr : it->second;
}

WindowRecord* WindowSystem::topLevelOf(WindowRecord* window) {
  while (window && window->parent) {
    WindowRecord* parent = find(window->parent);
    // With a stale parent handle, the last window reached counts as the top level.
    if (!parent) break;
    window = parent;
  }
  return window;
}

bool WindowSystem::visibleChain(WindowRecord* window) {
  while (window) {
    if (!window->visible) return false;
    if (!window->parent) return true;
    // A stale parent ends the loop with null, so a window cut off from its top level counts as not
    // visible.
    window = find(window->parent);
  }
  return false;
}

bool WindowSystem::isSelfOrDescendant(HWND ancestor, HWND hwnd) {
  WindowRecord* window = find(hwnd);
  while (window) {
    if (window->handle == ancestor) return true;
    window = window->parent ? find(window->parent) : nullptr;
  }
  return false;
}

POINT WindowSystem::windowOriginInTopLevel(WindowRecord* window) {
  POINT origin;
  // Each level adds its place in the parent and the parent's frame.
  while (window && window->parent) {
    WindowRecord* parent = find(window->parent);
    if (!parent) break;
    const RECT client = clientAreaInWindow(*parent);
    // A child at (10, 20) in a parent whose client area starts at (4, 23) lies at (14, 43). The
    // top-level window's own rect is not added here, as it is in screen coordinates.
    origin.x += window->rect.left + client.left;
    origin.y += window->rect.top + client.top;
    window = parent;
  }
  return origin;
}

POINT WindowSystem::clientOriginInTopLevel(WindowRecord* window) {
  POINT origin = windowOriginInTopLevel(window);
  if (window) {
    const RECT client = clientAreaInWindow(*window);
    origin.x += client.left;
    origin.y += client.top;
  }
  return origin;
}

POINT WindowSystem::screenOrigin(WindowRecord* window) {
  POINT origin = clientOriginInTopLevel(window);
  if (WindowRecord* top = topLevelOf(window)) {
    origin.x += top->rect.left;
    origin.y += top->rect.top;
  }
  return origin;
}

// Removes a window and its descendants without messages.
void dropWindowSilently(WindowSystem& system, HWND hwnd) {
  WindowRecord* window = system.find(hwnd);
  if (!window) return;
  // Copied because each recursive call erases its child from window->children, which would upset a
  // loop over the original.
  const std::vector<HWND> children = window->children;
  for (HWND child : children) dropWindowSilently(system, child);
  if (system.focus == hwnd) system.focus = nullptr;
  if (system.active == hwnd) system.active = nullptr;
  if (system.capture == hwnd) system.capture = nullptr;
  if (window->parent) {
    if (WindowRecord* parent = system.find(window->parent)) std::erase(parent->children, hwnd);
  } else {
    std::erase(system.topLevels, hwnd);
  }
  if (window->windowClass) --window->windowClass->windows;
  // Comes last: this may free the record, so window must not be used afterwards.
  system.windows.erase(valueFromHandle(hwnd));
}

namespace {

// Owns the thread's queue; retires it when the thread ends.
struct QueueOwner {
  std::shared_ptr<MessageQueue> queue;
  ~QueueOwner() {
    if (!queue) return;
    auto& system = WindowSystem::instance();
    std::lock_guard guard(system.lock);
    queue->ended = true;
    queue->waitSource.reset();
    system.queues.erase(queue->thread);
    // Senders still waiting get the result 0 and a wake, since this thread will not run their
    // messages any more.
    for (auto& sent : queue->incoming) {
      sent->state = SentMessage::State::done;
      sent->result = 0;
      if (sent->sender) sent->sender->notify();
    }
    queue->incoming.clear();
    // Handles are gathered first because dropping a window erases from the map being walked. One
    // already dropped as a descendant of another is simply not found later.
    std::vector<HWND> owned;
    for (auto& [value, window] : system.windows)
      if (window->owner == queue->thread) owned.push_back(window->handle);
    if (!owned.empty()) debugTracef("plat: thread %u ended with %zu window(s) left", queue->thread, owned.size());
    for (HWND hwnd : owned) dropWindowSilently(system, hwnd);
  }
};

thread_local QueueOwner currentOwner;

}  // namespace

const std::shared_ptr<MessageQueue>& currentQueue() {
  // The thread-local pointer is touched by its own thread only, so this path needs no lock.
  if (currentOwner.queue) return currentOwner.queue;
  auto queue = std::make_shared<MessageQueue>(currentThreadId());
  auto& system = WindowSystem::instance();
  {
    std::lock_guard guard(system.lock);
    system.queues[queue->thread] = queue;
  }
  currentOwner.queue = queue;
  return currentOwner.queue;
}

void forgetWindowMessages(WindowSystem& system, HWND hwnd, ThreadId owner) {
  auto queue = system.queueOf(owner);
  if (!queue) return;
  // Keys waiting for the focus are given to whatever has it when they are read.
  std::erase_if(queue->posted,
                [hwnd](const MSG& m) { return m.hwnd == hwnd && !(m.inputState & kKeyToFocusAtRead); });
  // Thread timers have a null hwnd and so outlive the windows of their thread.
  std::erase_if(queue->timers, [hwnd](const TimerRecord& t) { return t.hwnd == hwnd; });
}

}  // namespace plat::detail

namespace plat {

void ensureMessageQueue() { detail::currentQueue(); }

}  // namespace plat
