/*
 * Checks the life of a thread from its start to its exit code: ids, timed joins, abandoning,
 * closed handles and escaping exceptions. GatedThread gives most tests a thread that surely still
 * runs until an event lets it go, so "not ended yet" does not depend on timing. TraceCapture
 * diverts the trace lines so that a test can search them. Where both are used, the capture is
 * declared first and so outlives the thread.
 */
#include "plat/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "plat/trace.h"

namespace {

// Collects trace lines for the length of a test.
class TraceCapture {
 public:
  TraceCapture() {
    // The sink may be called from the thread under test while the test reads lines_, so both sides
    // take lock_. It captures this, so it has to be replaced before the object goes away.
    previous_ = plat::setTraceSink([this](std::string_view line) {
      std::lock_guard guard(lock_);
      lines_.emplace_back(line);
    });
  }
  ~TraceCapture() { plat::setTraceSink(std::move(previous_)); }
  bool contains(const std::string& text) {
    std::lock_guard guard(lock_);
    for (const auto& line : lines_)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

 private:
  plat::TraceSink previous_;
  std::mutex lock_;
  std::vector<std::string> lines_;
};

// A thread that waits for `release` before it ends with `code`.
struct GatedThread {
  // Manual reset, so that a test may set it early and the destructor can set it again without
  // harm. It is declared before started because the thread body uses it as soon as it runs.
  plat::HANDLE release = plat::createEvent(true, false);
  std::atomic<plat::ThreadId> seenId{0};
  plat::StartedThread started;

  explicit GatedThread(plat::DWORD code = 7) {
    started = plat::startThread([this, code]() -> plat::DWORD {
      seenId = plat::currentThreadId();
      plat::waitForSingleObject(release, plat::INFINITE);
      return code;
    });
  }
  ~GatedThread() {
    // Opens the gate even if the test left early on a failed assertion, then joins. The thread
    // body uses members of this object, so it must have ended before they are destroyed.
    plat::setEvent(release);
    EXPECT_TRUE(plat::joinThread(started.handle, plat::INFINITE));
    plat::closeHandle(started.handle);
    plat::closeHandle(release);
  }
};

TEST(PlatThread, IdIsKnownBeforeTheBodyRunsAndMatchesTheThreadsOwn) {
  GatedThread thread;
  ASSERT_TRUE(thread.started);
  EXPECT_NE(thread.started.id, 0u);
  EXPECT_NE(thread.started.id, plat::currentThreadId());
  EXPECT_EQ(plat::threadIdOf(thread.started.handle), thread.started.id);
  plat::setEvent(thread.release);
  ASSERT_TRUE(plat::joinThread(thread.started.handle, plat::INFINITE));
  // Read after the join, when the body has surely stored its own id.
  EXPECT_EQ(thread.seenId.load(), thread.started.id);
}

TEST(PlatThread, TimedJoinTellsWhetherTheThreadEndedAndGivesItsExitCode) {
  GatedThread thread(42);
  plat::DWORD code = 0;
  EXPECT_FALSE(plat::joinThread(thread.started.handle, 20));
  ASSERT_TRUE(plat::threadExitCode(thread.started.handle, &code));
  // Asking for the exit code of a running thread succeeds and gives STILL_ACTIVE, so success alone
  // does not mean that the thread has ended.
  EXPECT_EQ(code, plat::STILL_ACTIVE);
  EXPECT_FALSE(plat::threadHasEnded(thread.started.handle));

  plat::setEvent(thread.release);
  EXPECT_TRUE(plat::joinThread(thread.started.handle, plat::INFINITE));
  EXPECT_TRUE(plat::threadHasEnded(thread.started.handle));
  ASSERT_TRUE(plat::threadExitCode(thread.started.handle, &code));
  EXPECT_EQ(code, 42u);
}

TEST(PlatThread, ProcAndArgumentFormRunsTheProc) {
  // Static, because a lambda that converts to a plain function pointer cannot capture. It is
  // therefore shared by repeated runs of the test.
  static std::atomic<int> seen{0};
  int value = 5;
  auto started = plat::startThread(
      [](void* argument) -> plat::DWORD {
        seen = *static_cast<int*>(argument);
        return 3;
      },
      &value);
  ASSERT_TRUE(started);
  // Also keeps value alive long enough: the thread reads it through the pointer.
  ASSERT_TRUE(plat::joinThread(started.handle, plat::INFINITE));
  EXPECT_EQ(seen.load(), 5);
  plat::DWORD code = 0;
  plat::threadExitCode(started.handle, &code);
  EXPECT_EQ(code, 3u);
  plat::closeHandle(started.handle);
}

TEST(PlatThread, AnEscapingExceptionEndsTheThreadWithTheExceptionCode) {
  TraceCapture trace;
  // The exception must be stopped inside the started thread; one that left a thread's entry
  // function would end the whole program.
  auto started = plat::startThread([]() -> plat::DWORD { throw std::runtime_error("boom"); });
  ASSERT_TRUE(plat::joinThread(started.handle, plat::INFINITE));
  plat::DWORD code = 0;
  plat::threadExitCode(started.handle, &code);
  EXPECT_EQ(code, plat::THREAD_EXIT_EXCEPTION);
  EXPECT_TRUE(trace.contains("boom"));
  plat::closeHandle(started.handle);
}

TEST(PlatThread, ALateThreadIsAbandonedReportedAndStillSignalsItsRealEnd) {
  TraceCapture trace;
  GatedThread thread;
  // The gate is still closed, so the 10 ms run out. The thread is then marked as abandoned, but it
  // is not ended and its handle stays usable.
  EXPECT_FALSE(plat::joinOrAbandonThread(thread.started.handle, 10, "the shell"));
  EXPECT_TRUE(plat::threadWasAbandoned(thread.started.handle));
  EXPECT_FALSE(plat::threadHasEnded(thread.started.handle));
  EXPECT_TRUE(trace.contains("abandoned by the shell"));

  plat::setEvent(thread.release);
  // The handle is signalled by the real end of the thread and not by the abandoning, which
  // happened earlier.
  EXPECT_EQ(plat::waitForSingleObject(thread.started.handle, plat::INFINITE), plat::WAIT_OBJECT_0);
  EXPECT_TRUE(plat::threadHasEnded(thread.started.handle));
}

TEST(PlatThread, ClosingTheHandleLeavesTheThreadRunning) {
  plat::HANDLE go = plat::createEvent(true, false);
  plat::HANDLE done = plat::createEvent(true, false);
  // The events are captured by value and closed only after done was signalled, as nothing can join
  // this thread once its handle is closed.
  auto started = plat::startThread([go, done]() -> plat::DWORD {
    plat::waitForSingleObject(go, plat::INFINITE);
    plat::setEvent(done);
    return 0;
  });
  ASSERT_TRUE(plat::closeHandle(started.handle));
  EXPECT_FALSE(plat::joinThread(started.handle, 0));  // the handle is gone
  plat::setEvent(go);
  // Only the thread body sets done, so this shows that it ran on after its handle was closed.
  EXPECT_EQ(plat::waitForSingleObject(done, plat::INFINITE), plat::WAIT_OBJECT_0);
  plat::closeHandle(go);
  plat::closeHandle(done);
}

TEST(PlatThread, ThreadHandleCanBeWaitedOnWithOtherObjects) {
  GatedThread thread;
  plat::HANDLE other = plat::createEvent(true, false);
  plat::HANDLE both[] = {other, thread.started.handle};
  EXPECT_EQ(plat::waitForMultipleObjects(2, both, false, 0), plat::WAIT_TIMEOUT);
  plat::setEvent(thread.release);
  // The thread is at index 1 and the event before it stays unset, so its end is reported as
  // WAIT_OBJECT_0 + 1.
  EXPECT_EQ(plat::waitForMultipleObjects(2, both, false, plat::INFINITE), plat::WAIT_OBJECT_0 + 1);
  plat::closeHandle(other);
}

TEST(PlatThread, PrioritiesAreAcceptedForLiveHandlesOnly) {
  GatedThread thread;
  EXPECT_TRUE(plat::setThreadPriority(thread.started.handle, plat::THREAD_PRIORITY_HIGHEST));
  plat::HANDLE event = plat::createEvent(true, false);
  // The event handle is open but does not belong to a thread, and that is enough for a refusal.
  EXPECT_FALSE(plat::setThreadPriority(event, plat::THREAD_PRIORITY_LOWEST));
  plat::closeHandle(event);
}

}  // namespace
