// Worker threads: stopped at once when finished, promptly when they honour
// the stop signal, and detached and logged, never killed, when they do not;
// a detached thread no longer needs its owner.

#include "core/ZEVworkerThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>

#include "ShellTestHome.h"
#include "plat/clock.h"

namespace {

using namespace shell;
using shell_test::ShellTestHome;

constexpr plat::DWORD kBound = 10000;  // a generous bound for things that must happen

// What a body shares with its test; owned by the test, never by the worker.
struct BodyState {
  ZEVworkerThread* worker = nullptr;
  plat::HANDLE gate = plat::createEvent(true, false);
  plat::HANDLE finished = plat::createEvent(true, false);
  std::atomic<bool> sawStop{false};
  std::atomic<bool> runningAfterStop{true};  // IsRunning() as the body saw it once stopped
  ~BodyState() {
    plat::closeHandle(gate);
    plat::closeHandle(finished);
  }
};

plat::DWORD ReturnAtOnce(void* argument) {
  auto* state = static_cast<BodyState*>(argument);
  state->worker->SignalDone();
  return 0;
}

// Honours the thread rule: every wait also watches the stop signal.
plat::DWORD WaitOnTheGateOrStop(void* argument) {
  auto* state = static_cast<BodyState*>(argument);
  while (state->worker->ShouldRun()) {
    state->worker->WaitOrStop(state->gate, plat::INFINITE);
  }
  state->runningAfterStop = state->worker->IsRunning();
  state->sawStop = true;
  state->worker->SignalDone();
  plat::setEvent(state->finished);
  return 0;
}

// Breaks the rule: waits on the gate only. After the wait it asks its own
// thread's state (not its owner, which may be gone) whether to go on.
plat::DWORD IgnoreTheStopSignal(void* argument) {
  auto* state = static_cast<BodyState*>(argument);
  plat::waitForSingleObject(state->gate, plat::INFINITE);
  if (!ZEVworkerThread::CurrentThreadShouldRun()) {
    state->sawStop = true;
    plat::setEvent(state->finished);
    return 0;
  }
  state->worker->SignalDone();  // only reached when nobody stopped it
  plat::setEvent(state->finished);
  return 0;
}

plat::DWORD Throw(void*) { throw std::runtime_error("a body that fails"); }

plat::DWORD SleepInSlices(void* argument) {
  auto* state = static_cast<BodyState*>(argument);
  state->sawStop = true;
  state->worker->SignalDone();
  return 0;
}

class WorkerThread : public ShellTestHome {
 protected:
  void SetUp() override {
    log_ = std::make_shared<ShellLog>();
    ASSERT_TRUE(log_->Open());
    InstallShellLog(log_);
  }
  std::string LogText() const { return testing_support::readFile(inShell("ZEVlog.txt")); }
  std::shared_ptr<ShellLog> log_;
};

TEST_F(WorkerThread, AnIdleWorkerHasNothingToStopOrWaitFor) {
  ZEVworkerThread worker;
  EXPECT_FALSE(worker.IsRunning());
  EXPECT_EQ(worker.Wait(plat::INFINITE), plat::WAIT_OBJECT_0);
  EXPECT_FALSE(worker.Stop(1000));
}

TEST_F(WorkerThread, AFinishedWorkerIsStoppedWithoutWaiting) {
  BodyState state;
  ZEVworkerThread worker;
  state.worker = &worker;
  ASSERT_TRUE(worker.Start(ReturnAtOnce, &state));
  ASSERT_EQ(worker.Wait(kBound), plat::WAIT_OBJECT_0 + 1);  // done, not stop
  EXPECT_FALSE(worker.IsRunning());
  EXPECT_TRUE(worker.ShouldRun());  // no stop signal was given
  EXPECT_TRUE(worker.Stop(plat::INFINITE));
  EXPECT_FALSE(worker.IsRunning());
  EXPECT_FALSE(worker.Stop(1000));  // everything was cleared
  EXPECT_EQ(LogText(), "");
}

TEST_F(WorkerThread, ABodyLeftByAnExceptionStillCountsAsDone) {
  ZEVworkerThread worker;
  ASSERT_TRUE(worker.Start(Throw, nullptr));
  EXPECT_EQ(worker.Wait(kBound), plat::WAIT_OBJECT_0 + 1);
  EXPECT_TRUE(worker.Stop(kBound));
  EXPECT_EQ(LogText(), "");
}

TEST_F(WorkerThread, ABodyThatWaitsOnItsStopSignalStopsPromptly) {
  BodyState state;
  ZEVworkerThread worker;
  state.worker = &worker;
  ASSERT_TRUE(worker.Start(WaitOnTheGateOrStop, &state, plat::THREAD_PRIORITY_BELOW_NORMAL));
  EXPECT_TRUE(worker.IsRunning());
  EXPECT_TRUE(worker.Stop(kBound));
  EXPECT_TRUE(state.sawStop);
  EXPECT_FALSE(state.runningAfterStop) << "a worker told to stop no longer counts as running";
  EXPECT_EQ(plat::waitForSingleObject(state.finished, 0), plat::WAIT_OBJECT_0);
  EXPECT_EQ(LogText(), "");
}

TEST_F(WorkerThread, SleepingInSlicesEndsOnTheStopSignal) {
  BodyState state;
  ZEVworkerThread worker;
  state.worker = &worker;
  ASSERT_TRUE(worker.Start(SleepInSlices, &state));
  EXPECT_TRUE(worker.Stop(kBound));
  EXPECT_TRUE(state.sawStop);
}

TEST_F(WorkerThread, StartingAgainStopsTheThreadBeforeIt) {
  BodyState first, second;
  ZEVworkerThread worker;
  first.worker = second.worker = &worker;
  ASSERT_TRUE(worker.Start(WaitOnTheGateOrStop, &first));
  ASSERT_TRUE(worker.Start(WaitOnTheGateOrStop, &second));
  EXPECT_TRUE(first.sawStop);
  EXPECT_EQ(plat::waitForSingleObject(first.finished, 0), plat::WAIT_OBJECT_0);
  EXPECT_TRUE(worker.IsRunning());
  EXPECT_TRUE(worker.Stop(kBound));
  EXPECT_TRUE(second.sawStop);
}

TEST_F(WorkerThread, AStuckThreadIsDetachedAfterTheTimeOutLoggedAndNeverTouchesItsOwnerAgain) {
  BodyState state;
  auto* worker = new ZEVworkerThread;
  state.worker = worker;
  ASSERT_TRUE(worker->Start(IgnoreTheStopSignal, &state));
  constexpr plat::DWORD kTimeout = 100;
  const plat::DWORD before = plat::tickCount();
  EXPECT_TRUE(worker->Stop(kTimeout));
  EXPECT_GE(plat::tickCount() - before, kTimeout);
  EXPECT_EQ(plat::waitForSingleObject(state.finished, 0), plat::WAIT_TIMEOUT);  // not killed: still waiting

  const std::string log = LogText();
  EXPECT_NE(log.find("did not stop within 100 ms; it was left running, detached."), std::string::npos) << log;

  // The owner goes away; then the thread wakes. Under AddressSanitizer any
  // touch of the deleted worker would fail this test.
  delete worker;
  state.worker = nullptr;
  plat::setEvent(state.gate);
  ASSERT_EQ(plat::waitForSingleObject(state.finished, kBound), plat::WAIT_OBJECT_0);
  EXPECT_TRUE(state.sawStop);
}

}  // namespace
