#pragma once
// ZEVworkerThread: the thread base of the shell's managers. It owns one
// thread and two manual-reset events: stop, which the owner sets to ask the
// thread to finish, and done, which the thread sets when it has finished.
//
// The thread rule of the shell:
// - A body never blocks on anything without also waiting on its owner's stop
//   signal: it waits with WaitOrStop or sleeps with SleepUnlessStopped, and
//   loops on ShouldRun. Then Stop always gets its answer in time.
// - Nothing ever ends a thread by force. A thread that has not finished when
//   Stop's time-out passes is left running, detached, and the shell log says
//   so; from then on ShouldRun is false for it.
// - Once Stop has returned, a detached body must not touch its owner: the
//   calls a body makes on its own thread (ShouldRun, SignalDone, WaitOrStop,
//   SleepUnlessStopped, Wait, IsRunning) read only state the thread shares
//   with the base, never the owner object, so a body that checks ShouldRun
//   after every wait and returns when it is false is safe even when its
//   owner is gone.
//
// Threads: Start and Stop are called by the owner's thread; ShouldRun,
// SignalDone, WaitOrStop and SleepUnlessStopped by the worker's thread;
// IsRunning and Wait by either. A derived class stops its worker in its own
// destructor when the body uses its members (the base destructor runs last).

#include <memory>

#include "plat/sync.h"
#include "plat/thread.h"
#include "plat/types.h"

namespace shell {

class ZEVworkerThread {
 public:
  using ThreadFunction = plat::DWORD (*)(void* argument);

  ZEVworkerThread() = default;
  ZEVworkerThread(const ZEVworkerThread&) = delete;
  ZEVworkerThread& operator=(const ZEVworkerThread&) = delete;
  // Stops the worker with 1000 ms.
  virtual ~ZEVworkerThread();

  // Makes both events (clear) and starts function(argument) on a new thread
  // with the priority; returns the result of setting the priority (false when
  // no thread could be started). A worker that still holds a thread is
  // stopped first (1000 ms).
  bool Start(ThreadFunction function, void* argument, int priority = plat::THREAD_PRIORITY_NORMAL);

  // True while stop is not set (never waits).
  bool ShouldRun() const;
  // True when a thread was started and neither event is set.
  bool IsRunning() const;
  // Sets done; every body calls it as its last step (the base also sets it
  // when the body returns).
  void SignalDone();
  // Waits until stop or done is set or the time-out passes: WAIT_OBJECT_0
  // (stop), WAIT_OBJECT_0 + 1 (done), WAIT_TIMEOUT. 0 at once without a thread.
  plat::DWORD Wait(plat::DWORD milliseconds) const;
  // Asks the thread to stop (unless it has finished already) and waits up to
  // milliseconds for it; a thread still running then is detached and logged
  // (the thread rule above). Clears everything; true when there was a
  // thread, false otherwise.
  bool Stop(plat::DWORD milliseconds);

  // Worker side: waits for object or the stop signal: WAIT_OBJECT_0 (object),
  // WAIT_OBJECT_0 + 1 (stop), WAIT_TIMEOUT, WAIT_FAILED.
  plat::DWORD WaitOrStop(plat::HANDLE object, plat::DWORD milliseconds) const;
  // Worker side: sleeps up to milliseconds; false (at once) when stop is set.
  bool SleepUnlessStopped(plat::DWORD milliseconds) const;

  // The calling thread's own worker state, for a body that has no owner
  // pointer it may use any more: false when the calling thread is not a
  // worker's thread or has been asked to stop.
  static bool CurrentThreadShouldRun();

  // The state shared by the owner and the thread (opaque outside).
  struct Control;

 private:
  // The state this call may use: the thread's own when called on the
  // worker's thread, else the owner's.
  Control* Current() const;

  std::shared_ptr<Control> control_;
};

}  // namespace shell
