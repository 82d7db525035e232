// Sending: direct calls on the owner thread, blocking hand-over across threads.

#include <algorithm>
#include <chrono>
#include <cstring>
#include <exception>
#include <string>

#include "plat/clock.h"
#include "plat/queue.h"
#include "plat/thread.h"
#include "plat/window.h"
#include "windows/remote_windows.h"
#include "windows/window_system.h"

namespace plat {
namespace detail {
namespace {

using Clock = std::chrono::steady_clock;

// Delivers messages to windows, directly when the caller owns the window and otherwise through a
// request queued to the owner thread. The sender sleeps until the owner marks the request done,
// the time runs out or an exception passes, and meanwhile serves requests sent to itself. The
// request's state, guarded by the window system's lock, decides whether an answer still counts.
// Text messages with a time-out travel as copies, and windows of other programs go through the
// remote calls. This counter tells a thread whether it is inside a handed-over request.
thread_local int sentMessageDepth = 0;

// The destructor restores the depth even when the handler throws.
struct DepthGuard {
  DepthGuard() { ++sentMessageDepth; }
  ~DepthGuard() { --sentMessageDepth; }
};

bool looksHung(const MessageQueue& target) {
  // The signed difference survives a wrap of the tick counter: from 0xFFFFFF00 to 0x100 is 512 ms.
  // A thread waiting in its queue is idle, not hung.
  return !target.waiting && static_cast<int32_t>(coarseTickCount() - target.lastPumpTick) > static_cast<int32_t>(kHungThresholdMs);
}

// Lock held. A request not yet started is taken back from the target. One already running cannot
// be stopped, but the new state makes handleSentMessage drop its result.
void abandon(WindowSystem& system, const std::shared_ptr<SentMessage>& sent, const std::shared_ptr<MessageQueue>& target) {
  if (sent->state == SentMessage::State::queued) std::erase(target->incoming, sent);
  if (sent->state != SentMessage::State::done) sent->state = SentMessage::State::abandoned;
}

// The common path of every send; false when the message was not answered.
bool send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, const std::function<LRESULT()>& task, UINT flags,
          DWORD timeoutMs, LRESULT* result) {
  const auto& self = currentQueue();
  auto& system = WindowSystem::instance();
  std::unique_lock lock(system.lock);
  auto* window = system.find(hwnd);
  if (!window) return false;
  if (window->owner == self->thread) {
    // The procedure runs without the lock, which callProcedure and other window calls take
    // themselves. No time limit applies on this direct path.
    lock.unlock();
    *result = task ? task() : callProcedure(hwnd, message, wParam, lParam);
    return true;
  }
  auto target = system.queueOf(window->owner);
  if (!target || target->ended) return false;
  if ((flags & SMTO_ABORTIFHUNG) && looksHung(*target)) return false;

  // Shared between sender and target, so a handler still running after the sender gave up has a
  // valid request to work on.
  auto sent = std::make_shared<SentMessage>();
  sent->hwnd = hwnd;
  sent->message = message;
  sent->wParam = wParam;
  sent->lParam = lParam;
  sent->task = task;
  sent->sender = self;
  target->incoming.push_back(sent);
  target->notify();

  // The largest DWORD means wait without limit.
  const bool limited = timeoutMs != 0xFFFFFFFFu;
  const auto deadline = limited ? Clock::now() + std::chrono::milliseconds(timeoutMs) : Clock::time_point{};
  // While waiting here (not in user code) the thread counts as responsive.
  auto leave = [&](bool answered) {
    self->waiting = false;
    self->lastPumpTick = coarseTickCount();
    return answered;
  };
  self->waiting = true;
  try {
    for (;;) {
      // Checked before the deadline, so an answer that arrives just as the time runs out still
      // counts.
      if (sent->state == SentMessage::State::done) {
        *result = sent->result;
        return leave(true);
      }
      // While waiting, messages sent to this thread are served: two threads
      // sending to each other both make progress.
      if (!(flags & SMTO_BLOCK) && !self->incoming.empty()) {
        auto other = self->incoming.front();
        self->incoming.pop_front();
        if (other->state != SentMessage::State::queued) continue;
        other->state = SentMessage::State::running;
        // User code runs next, so the thread must be able to look hung if that code takes too
        // long.
        self->waiting = false;
        lock.unlock();
        handleSentMessage(other);
        lock.lock();
        self->waiting = true;
        self->lastPumpTick = coarseTickCount();
        continue;
      }
      if (limited && Clock::now() >= deadline) {
        abandon(system, sent, target);
        return leave(false);
      }
      self->sleep(lock, limited ? &deadline : nullptr);
    }
  } catch (...) {
    // An exception from a served request arrives with the lock released; the state changes below
    // need it again.
    if (!lock.owns_lock()) lock.lock();
    leave(false);
    // This thread's own request is still open, and nobody will read its answer any more.
    abandon(system, sent, target);
    throw;
  }
}

}  // namespace

// Reads the procedure under the lock and calls it without, so the procedure may itself use window
// calls. A window without a procedure gets the default one; a missing window gives 0.
LRESULT callProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC proc = nullptr;
  {
    auto& system = WindowSystem::instance();
    std::lock_guard guard(system.lock);
    auto* window = system.find(hwnd);
    if (!window) return 0;
    proc = window->proc;
  }
  return proc ? proc(hwnd, message, wParam, lParam) : defWindowProc(hwnd, message, wParam, lParam);
}

// The caller must already have taken the request off the queue and set it to running.
void handleSentMessage(const std::shared_ptr<SentMessage>& sent) {
  LRESULT result = 0;
  std::exception_ptr error;
  {
    DepthGuard depth;
    try {
      result = sent->task ? sent->task() : callProcedure(sent->hwnd, sent->message, sent->wParam, sent->lParam);
    } catch (...) {
      // The sender gets 0; the exception goes on through this thread's pump.
      error = std::current_exception();
    }
  }
  {
    auto& system = WindowSystem::instance();
    std::lock_guard guard(system.lock);
    // A sender that gave up has set the state to abandoned, and the result is then dropped.
    if (sent->state == SentMessage::State::running) {
      sent->state = SentMessage::State::done;
      sent->result = result;
    }
    currentQueue()->lastPumpTick = coarseTickCount();
    if (sent->sender) sent->sender->notify();
  }
  // Rethrown only after the sender is woken; otherwise a sender without a time limit would wait
  // forever.
  if (error) std::rethrow_exception(error);
}

// On the caller's own thread this runs at once; for another thread it is posted as a task and
// returns without waiting, so no result is available.
void sendNotifyMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const ThreadId owner = getWindowThreadId(hwnd);
  if (!owner) return;
  if (owner == currentQueue()->thread) {
    callProcedure(hwnd, message, wParam, lParam);
    return;
  }
  postTaskToThread(owner, [hwnd, message, wParam, lParam] { callProcedure(hwnd, message, wParam, lParam); });
}

// WM_NULL only fills the request; the task runs in place of a message.
bool sendTaskTimeout(HWND hwnd, const std::function<LRESULT()>& task, UINT flags, DWORD timeoutMs, LRESULT* result) {
  return send(hwnd, WM_NULL, 0, 0, task, flags, timeoutMs, result);
}

// A text message to another thread's window with a time-out: the text travels
// as a copy the request keeps, so an owner that serves it after the sender
// gave up neither reads nor writes the sender's freed buffer.
bool sendTextMessageTimeout(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, DWORD timeoutMs,
                            LRESULT* result) {
  if (message == WM_SETTEXT) {
    auto copy = std::make_shared<const std::string>(lParam ? reinterpret_cast<const char*>(lParam) : "");
    return send(hwnd, WM_NULL, 0, 0,
                [hwnd, copy] { return callProcedure(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(copy->c_str())); },
                flags, timeoutMs, result);
  }
  // The copy is as large as the caller's buffer, within reason: a size that
  // says more than any window holds must not make this allocate gigabytes.
  constexpr WPARAM kLargestTextCopy = WPARAM{16} << 20;
  auto buffer = std::make_shared<std::string>(std::min(wParam, kLargestTextCopy), '\0');
  const bool answered = send(
      hwnd, WM_NULL, 0, 0,
      [hwnd, buffer] {
        return callProcedure(hwnd, WM_GETTEXT, buffer->size(), reinterpret_cast<LPARAM>(buffer->data()));
      },
      flags, timeoutMs, result);
  // After a time-out the caller's buffer is left untouched.
  if (answered && lParam && !buffer->empty()) {
    // Limits the count to what the copy holds with room for the terminator: a buffer of 8 and an
    // answer of 20 copy 7 characters and end at index 7. A negative answer copies none.
    const size_t copied = std::min<size_t>(static_cast<size_t>(std::max<LRESULT>(0, *result)), buffer->size() - 1);
    std::memcpy(reinterpret_cast<char*>(lParam), buffer->data(), copied);
    reinterpret_cast<char*>(lParam)[copied] = '\0';
  }
  return answered;
}

// Waits without limit, or runs the task directly when the caller is the owner. A result of 0 may
// also mean that the window or its thread has gone.
LRESULT runOnOwnerThread(HWND hwnd, const std::function<LRESULT()>& task) {
  LRESULT result = 0;
  return send(hwnd, WM_NULL, 0, 0, task, SMTO_NORMAL, 0xFFFFFFFFu, &result) ? result : 0;
}

}  // namespace detail

LRESULT sendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  // Another program's window: its answer, or 0 when it gives none in time.
  if (detail::isRemoteHandle(hwnd)) return detail::remoteSend(hwnd, message, wParam, lParam, 5000, &result) ? result : 0;
  return detail::send(hwnd, message, wParam, lParam, {}, SMTO_NORMAL, 0xFFFFFFFFu, &result) ? result : 0;
}

BOOL sendMessageTimeout(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, DWORD timeoutMs,
                        LRESULT* result) {
  LRESULT answer = 0;
  // A window of the calling thread needs no copy: it is called directly while the caller's buffer
  // is still alive.
  const bool crossThreadText = (message == WM_SETTEXT || message == WM_GETTEXT) && !detail::isRemoteHandle(hwnd) &&
                               getWindowThreadId(hwnd) != currentThreadId();
  const bool answered = detail::isRemoteHandle(hwnd)
                            ? detail::remoteSend(hwnd, message, wParam, lParam, timeoutMs, &answer)
                        : crossThreadText
                            ? detail::sendTextMessageTimeout(hwnd, message, wParam, lParam, flags, timeoutMs, &answer)
                            : detail::send(hwnd, message, wParam, lParam, {}, flags, timeoutMs, &answer);
  // On failure the caller's result becomes 0, so only the return value tells a time-out from an
  // answer of 0.
  if (result) *result = answered ? answer : 0;
  return answered ? 1 : 0;
}

bool inSendMessage() { return detail::sentMessageDepth > 0; }

bool isHungWindow(HWND hwnd) {
  auto& system = detail::WindowSystem::instance();
  std::lock_guard guard(system.lock);
  auto* window = system.find(hwnd);
  if (!window) return false;
  auto queue = system.queueOf(window->owner);
  return queue && detail::looksHung(*queue);
}

}  // namespace plat
