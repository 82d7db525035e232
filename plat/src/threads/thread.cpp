/*
 * Runs a body on a detached std::thread and represents its life by a handle that becomes signalled
 * once the body has finished. The worker and the handle functions share a ThreadObject, whose
 * changing fields are guarded by syncLock. Joining is a wait on the handle. A thread that does not
 * end in time can be marked abandoned, which leaves it running.
 */
#include "plat/thread.h"

#include <chrono>
#include <exception>
#include <thread>

#include "plat/trace.h"
#include "threads/thread_id_internal.h"
#include "threads/waitable.h"

namespace plat {
namespace {

// Nothing clears ended_ once it is set, and exitCode_ is written before it under the same lock, so
// whoever sees the end also sees the final code.
class ThreadObject final : public detail::Waitable {
 public:
  explicit ThreadObject(ThreadId id) : id_(id) {}

  bool isSignalled() const override { return ended_; }

  const ThreadId id_;
  bool ended_ = false;
  bool abandoned_ = false;
  DWORD exitCode_ = STILL_ACTIVE;
  int priority_ = THREAD_PRIORITY_NORMAL;
};

// Turns an exception into an exit code, because one that left the thread's function would
// terminate the whole process.
DWORD runBody(const std::function<DWORD()>& body, ThreadId id) {
  try {
    return body();
  } catch (const std::exception& error) {
    debugTracef("plat: thread %u ended by an exception: %s", id, error.what());
  } catch (...) {
    debugTracef("plat: thread %u ended by an exception", id);
  }
  return THREAD_EXIT_EXCEPTION;
}

}  // namespace

StartedThread startThread(std::function<DWORD()> body) {
  if (!body) return {};
  const ThreadId id = detail::allocateThreadId();
  auto object = std::make_shared<ThreadObject>(id);
  HANDLE handle = detail::registerHandle(object);
  try {
    // The lambda holds its own reference to the object, so the worker can still record its end
    // after the handle has been closed. It is mutable so that body can be cleared.
    std::thread worker([object, id, body = std::move(body)]() mutable {
      detail::adoptThreadId(id);
      const DWORD code = runBody(body, id);
      // Whatever the body captured goes before the end is signalled, so a
      // joiner never races the thread's own clean-up of its state.
      body = nullptr;
      std::lock_guard guard(detail::syncLock());
      object->exitCode_ = code;
      object->ended_ = true;
      object->wakeWaiters();
    });
    // Threads are never joined through std::thread: the handle's signal is
    // the join, which also lets a late thread be abandoned.
    worker.detach();
  } catch (const std::system_error& error) {
    debugTracef("plat: no thread could be started: %s", error.what());
    // The handle was registered before the thread was tried, so it has to be taken back here.
    closeHandle(handle);
    return {};
  }
  return {handle, id};
}

StartedThread startThread(ThreadProc proc, void* argument) {
  if (!proc) return {};
  return startThread([proc, argument]() { return proc(argument); });
}

// False means either a time-out or a handle that is not a thread's.
bool joinThread(HANDLE thread, DWORD timeoutMs) {
  {
    // The lock covers only the type check. It must be free during the wait, since the worker needs
    // it to signal its end.
    std::lock_guard guard(detail::syncLock());
    if (!detail::lookupHandleAs<ThreadObject>(thread)) return false;
  }
  return waitForSingleObject(thread, timeoutMs) == WAIT_OBJECT_0;
}

void abandonThread(HANDLE thread, const char* who) {
  std::lock_guard guard(detail::syncLock());
  auto object = detail::lookupHandleAs<ThreadObject>(thread);
  // A thread that has ended or is already marked is left alone, so the message appears once at
  // most.
  if (!object || object->ended_ || object->abandoned_) return;
  object->abandoned_ = true;
  debugTracef("plat: thread %u abandoned by %s; it keeps running until it returns", object->id_,
              who ? who : "its owner");
}

bool joinOrAbandonThread(HANDLE thread, DWORD timeoutMs, const char* who) {
  if (joinThread(thread, timeoutMs)) return true;
  abandonThread(thread, who);
  return false;
}

bool threadHasEnded(HANDLE thread) {
  std::lock_guard guard(detail::syncLock());
  auto object = detail::lookupHandleAs<ThreadObject>(thread);
  return object && object->ended_;
}

bool threadWasAbandoned(HANDLE thread) {
  std::lock_guard guard(detail::syncLock());
  auto object = detail::lookupHandleAs<ThreadObject>(thread);
  return object && object->abandoned_;
}

// Succeeds for a running thread too, giving STILL_ACTIVE; threadHasEnded tells whether the code is
// final.
bool threadExitCode(HANDLE thread, DWORD* exitCode) {
  std::lock_guard guard(detail::syncLock());
  auto object = detail::lookupHandleAs<ThreadObject>(thread);
  if (!object) return false;
  if (exitCode) *exitCode = object->exitCode_;
  return true;
}

ThreadId threadIdOf(HANDLE thread) {
  std::lock_guard guard(detail::syncLock());
  auto object = detail::lookupHandleAs<ThreadObject>(thread);
  return object ? object->id_ : 0;
}

bool setThreadPriority(HANDLE thread, int priority) {
  std::lock_guard guard(detail::syncLock());
  auto object = detail::lookupHandleAs<ThreadObject>(thread);
  if (!object) return false;
  object->priority_ = priority;
  return true;
}

// Zero only yields the processor, and INFINITE never returns.
void sleepMilliseconds(DWORD milliseconds) {
  if (milliseconds == 0) {
    std::this_thread::yield();
    return;
  }
  if (milliseconds == INFINITE) {
    for (;;) std::this_thread::sleep_for(std::chrono::hours(24));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace plat
