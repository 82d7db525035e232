#include "core/ZEVworkerThread.h"

#include <atomic>
#include <string>

#include "core/ShellLog.h"
#include "plat/trace.h"

namespace shell {

// Lives as long as either the owner or the thread holds it, so a detached
// thread's waits and signals stay valid after its owner is gone.
struct ZEVworkerThread::Control {
  const ZEVworkerThread* owner = nullptr;  // compared only, never used to reach the owner
  plat::HANDLE stopEvent = nullptr;
  plat::HANDLE doneEvent = nullptr;
  plat::HANDLE thread = nullptr;
  ThreadFunction function = nullptr;
  void* argument = nullptr;

  ~Control() {
    if (stopEvent) plat::closeHandle(stopEvent);
    if (doneEvent) plat::closeHandle(doneEvent);
  }
  bool IsSet(plat::HANDLE event) const { return event && plat::waitForSingleObject(event, 0) == plat::WAIT_OBJECT_0; }
};

namespace {

thread_local ZEVworkerThread::Control* tWorker = nullptr;

}  // namespace

ZEVworkerThread::~ZEVworkerThread() { Stop(1000); }

ZEVworkerThread::Control* ZEVworkerThread::Current() const {
  if (tWorker && tWorker->owner == this) return tWorker;
  return control_.get();
}

bool ZEVworkerThread::Start(ThreadFunction function, void* argument, int priority) {
  if (control_) Stop(1000);  // never two threads, nor lost handles, on one worker
  auto control = std::make_shared<Control>();
  control->owner = this;
  control->function = function;
  control->argument = argument;
  control->stopEvent = plat::createEvent(true, false);
  control->doneEvent = plat::createEvent(true, false);
  if (!control->stopEvent || !control->doneEvent || !function) return false;
  plat::StartedThread started = plat::startThread([control]() -> plat::DWORD {
    // Done is set however the body leaves, even by an exception.
    struct Finish {
      Control* control;
      ~Finish() {
        plat::setEvent(control->doneEvent);
        tWorker = nullptr;
      }
    } finish{control.get()};
    tWorker = control.get();
    return control->function(control->argument);
  });
  if (!started) {
    plat::debugTrace("shell: a worker thread could not be started");
    return false;
  }
  control->thread = started.handle;
  control_ = std::move(control);
  return plat::setThreadPriority(control_->thread, priority);
}

bool ZEVworkerThread::ShouldRun() const {
  const Control* control = Current();
  return control && !control->IsSet(control->stopEvent);
}

bool ZEVworkerThread::CurrentThreadShouldRun() { return tWorker && !tWorker->IsSet(tWorker->stopEvent); }

bool ZEVworkerThread::IsRunning() const {
  const Control* control = Current();
  // On its own thread the worker is started by definition (and its handle
  // may still be on its way to the owner's side).
  const bool started = control && (control == tWorker || control->thread);
  return started && !control->IsSet(control->stopEvent) && !control->IsSet(control->doneEvent);
}

void ZEVworkerThread::SignalDone() {
  const Control* control = Current();
  if (control && control->doneEvent) plat::setEvent(control->doneEvent);
}

plat::DWORD ZEVworkerThread::Wait(plat::DWORD milliseconds) const {
  const Control* control = Current();
  if (!control) return plat::WAIT_OBJECT_0;
  const plat::HANDLE events[2] = {control->stopEvent, control->doneEvent};
  return plat::waitForMultipleObjects(2, events, false, milliseconds);
}

plat::DWORD ZEVworkerThread::WaitOrStop(plat::HANDLE object, plat::DWORD milliseconds) const {
  const Control* control = Current();
  if (!control) return plat::waitForSingleObject(object, milliseconds);
  const plat::HANDLE handles[2] = {object, control->stopEvent};
  return plat::waitForMultipleObjects(2, handles, false, milliseconds);
}

bool ZEVworkerThread::SleepUnlessStopped(plat::DWORD milliseconds) const {
  const Control* control = Current();
  if (!control) {
    plat::sleepMilliseconds(milliseconds);
    return true;
  }
  return plat::waitForSingleObject(control->stopEvent, milliseconds) == plat::WAIT_TIMEOUT;
}

// Stop never ends a thread by force: one that does not finish in time keeps
// its shared state and runs on detached, seeing ShouldRun false, and the log
// tells which thread it was.
bool ZEVworkerThread::Stop(plat::DWORD milliseconds) {
  if (!control_) return false;
  std::shared_ptr<Control> control = std::move(control_);
  bool finished = control->IsSet(control->doneEvent);
  if (!finished) {
    plat::setEvent(control->stopEvent);
    finished = plat::waitForSingleObject(control->doneEvent, milliseconds) == plat::WAIT_OBJECT_0;
  }
  // Done is the body's last step; the thread itself ends right after it.
  const bool ended = finished && plat::joinThread(control->thread, milliseconds);
  if (!ended) {
    const plat::ThreadId id = plat::threadIdOf(control->thread);
    plat::abandonThread(control->thread, "shell worker");
    WriteShellLog("Worker thread " + std::to_string(id) + " did not stop within " + std::to_string(milliseconds) +
                  " ms; it was left running, detached.");
  }
  plat::closeHandle(control->thread);
  control->thread = nullptr;
  return true;
}

}  // namespace shell
