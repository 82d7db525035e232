/*
 * Exercises events, semaphores, multiple waits, critical sections and interlocked counters. A wait
 * with time-out 0 serves as a probe, but it also takes an auto-reset signal or a semaphore count,
 * so the order of the probes is part of each test. Where blocking itself is tested, helper threads
 * wait and the test thread signals them, joins them and then reads their results. Infinite waits
 * are used where an answer must come, short ones where the test expects silence.
 */
#include "plat/sync.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "plat/thread.h"

namespace {

using plat::DWORD;
using plat::HANDLE;
using plat::INFINITE;
using plat::WAIT_FAILED;
using plat::WAIT_OBJECT_0;
using plat::WAIT_TIMEOUT;

// Closes every handle it was given when the test ends.
class Handles {
 public:
  ~Handles() {
    // Runs at the end of the scope, so threads that wait on these handles must be joined before
    // that.
    for (HANDLE handle : owned_) plat::closeHandle(handle);
  }
  HANDLE keep(HANDLE handle) {
    owned_.push_back(handle);
    return handle;
  }
  HANDLE event(bool manual, bool signalled) { return keep(plat::createEvent(manual, signalled)); }

 private:
  std::vector<HANDLE> owned_;
};

TEST(PlatEvent, ManualResetStaysSignalledAutoResetReleasesOneWait) {
  struct Case {
    bool manual;
    DWORD secondWait;
  };
  for (const Case& c : {Case{true, WAIT_OBJECT_0}, Case{false, WAIT_TIMEOUT}}) {
    Handles handles;
    HANDLE event = handles.event(c.manual, true);
    EXPECT_EQ(plat::waitForSingleObject(event, 0), WAIT_OBJECT_0) << "manual " << c.manual;
    // The first wait takes the signal of an auto-reset event, so the second times out; a
    // manual-reset event is still set.
    EXPECT_EQ(plat::waitForSingleObject(event, 0), c.secondWait) << "manual " << c.manual;
    // For the auto-reset case the event is already unset here, and resetting it must succeed all
    // the same.
    ASSERT_TRUE(plat::resetEvent(event));
    EXPECT_EQ(plat::waitForSingleObject(event, 0), WAIT_TIMEOUT);
  }
}

// Starts `count` threads that each wait for `event` and then count `woken` up.
std::vector<plat::StartedThread> startWaiters(int count, HANDLE event, HANDLE woken) {
  std::vector<plat::StartedThread> threads;
  for (int i = 0; i < count; ++i) {
    // The handles are captured by value because this function returns while the threads still run.
    threads.push_back(plat::startThread([event, woken]() -> DWORD {
      plat::waitForSingleObject(event, INFINITE);
      plat::releaseSemaphore(woken, 1);
      return 0;
    }));
  }
  return threads;
}

// Returns void because ASSERT_TRUE leaves the function with a plain return.
void joinAll(std::vector<plat::StartedThread>& threads) {
  for (auto& thread : threads) {
    ASSERT_TRUE(plat::joinThread(thread.handle, INFINITE));
    plat::closeHandle(thread.handle);
  }
}

TEST(PlatEvent, AutoResetWakesExactlyOneOfSeveralWaiters) {
  Handles handles;
  HANDLE event = handles.event(false, false);
  HANDLE woken = handles.keep(plat::createSemaphore(0, 10));
  auto threads = startWaiters(2, event, woken);

  ASSERT_TRUE(plat::setEvent(event));
  // Counting wake-ups in a semaphore tells how many threads got through without knowing which one
  // did.
  EXPECT_EQ(plat::waitForSingleObject(woken, INFINITE), WAIT_OBJECT_0);
  // The second waiter must still be asleep: the one signal was taken.
  EXPECT_EQ(plat::waitForSingleObject(woken, 50), WAIT_TIMEOUT);
  // The event must be unset as well: the woken thread took the signal, so none is left over for a
  // later waiter.
  EXPECT_EQ(plat::waitForSingleObject(event, 0), WAIT_TIMEOUT);

  // Frees the remaining thread; without this joinAll would wait forever.
  ASSERT_TRUE(plat::setEvent(event));
  EXPECT_EQ(plat::waitForSingleObject(woken, INFINITE), WAIT_OBJECT_0);
  joinAll(threads);
}

TEST(PlatEvent, ManualResetWakesEveryWaiter) {
  Handles handles;
  HANDLE event = handles.event(true, false);
  HANDLE woken = handles.keep(plat::createSemaphore(0, 10));
  auto threads = startWaiters(3, event, woken);
  ASSERT_TRUE(plat::setEvent(event));
  // One setEvent must yield three counts, because a manual-reset event stays set while the waiters
  // pass one after the other.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(plat::waitForSingleObject(woken, INFINITE), WAIT_OBJECT_0);
  joinAll(threads);
}

TEST(PlatWait, SeveralObjectsGiveTheLowestSignalledIndexOrAllAtOnce) {
  struct Case {
    std::vector<bool> signalled;
    bool waitAll;
    DWORD expected;
  };
  const Case cases[] = {
      {{false, false, true}, false, WAIT_OBJECT_0 + 2},
      {{false, true, true}, false, WAIT_OBJECT_0 + 1},
      {{true, true, true}, false, WAIT_OBJECT_0},
      {{false, false, false}, false, WAIT_TIMEOUT},
      {{true, false, true}, true, WAIT_TIMEOUT},
      {{true, true, true}, true, WAIT_OBJECT_0},
  };
  for (const Case& c : cases) {
    Handles handles;
    std::vector<HANDLE> events;
    // Auto-reset events are used so that a signal taken by the wait can be told from one left
    // alone.
    for (bool on : c.signalled) events.push_back(handles.event(false, on));
    EXPECT_EQ(plat::waitForMultipleObjects(static_cast<DWORD>(events.size()), events.data(), c.waitAll, 0), c.expected);
    // Only what the wait reported is taken; a failed wait-all takes nothing.
    for (size_t i = 0; i < events.size(); ++i) {
      // For {false, true, true} without waitAll the result is index 1. Event 1 counts as taken and
      // its probe times out, while event 2 was not reported and must still be signalled. With
      // waitAll and success every event is taken.
      const bool taken = c.expected != WAIT_TIMEOUT && (c.waitAll || i == c.expected - WAIT_OBJECT_0);
      const DWORD after = plat::waitForSingleObject(events[i], 0);
      EXPECT_EQ(after, c.signalled[i] && !taken ? WAIT_OBJECT_0 : WAIT_TIMEOUT) << "event " << i;
    }
  }
}

TEST(PlatWait, WaitAllCompletesWhenTheLastObjectIsSignalledLater) {
  Handles handles;
  HANDLE events[] = {handles.event(false, true), handles.event(false, false)};
  DWORD result = 0;
  // Captures locals by reference, which holds because the thread is joined before they go out of
  // scope.
  auto waiter = plat::startThread([&]() -> DWORD {
    result = plat::waitForMultipleObjects(2, events, true, INFINITE);
    return 0;
  });
  // One of two events is set, so the wait must still be blocked after 20 ms.
  EXPECT_FALSE(plat::joinThread(waiter.handle, 20));
  plat::setEvent(events[1]);
  ASSERT_TRUE(plat::joinThread(waiter.handle, INFINITE));
  EXPECT_EQ(result, WAIT_OBJECT_0);
  // Completing the wait takes the signal of the first event too, although it was set long before
  // the second.
  EXPECT_EQ(plat::waitForSingleObject(events[0], 0), WAIT_TIMEOUT);
  plat::closeHandle(waiter.handle);
}

TEST(PlatWait, LongTimeOutsDoNotWrapIntoShortOnes) {
  // Read as signed 32-bit numbers these are -1, -2 and -2147483647. A wait that did so, or that
  // overflowed when adding the time to a clock, could return at once.
  for (DWORD timeout : {INFINITE, DWORD{0xFFFFFFFE}, DWORD{0x80000001}}) {
    Handles handles;
    HANDLE event = handles.event(false, false);
    DWORD result = 0;
    auto waiter = plat::startThread([&]() -> DWORD {
      result = plat::waitForSingleObject(event, timeout);
      return 0;
    });
    // Still running after 30 ms means the long time-out was not cut short; the event then ends the
    // wait.
    EXPECT_FALSE(plat::joinThread(waiter.handle, 30)) << timeout;
    plat::setEvent(event);
    ASSERT_TRUE(plat::joinThread(waiter.handle, INFINITE));
    EXPECT_EQ(result, WAIT_OBJECT_0) << timeout;
    plat::closeHandle(waiter.handle);
  }
}

TEST(PlatWait, ShortTimeOutExpires) {
  Handles handles;
  HANDLE event = handles.event(true, false);
  EXPECT_EQ(plat::waitForSingleObject(event, 15), WAIT_TIMEOUT);
}

TEST(PlatWait, BadArgumentsFailInsteadOfWaiting) {
  Handles handles;
  HANDLE event = handles.event(true, true);
  // Not handed to handles, because the test closes it itself on the next line.
  HANDLE closed = plat::createEvent(true, true);
  plat::closeHandle(closed);
  // One more than the limit, all valid and signalled, so only the count can be the reason for the
  // failure.
  std::vector<HANDLE> tooMany(plat::MAXIMUM_WAIT_OBJECTS + 1, event);
  HANDLE twice[] = {event, event};
  HANDLE withClosed[] = {event, closed};

  // The infinite time-out makes a wait on a bad handle hang the test, so such a mistake cannot
  // pass as an ordinary time-out.
  EXPECT_EQ(plat::waitForSingleObject(closed, INFINITE), WAIT_FAILED);
  EXPECT_EQ(plat::waitForSingleObject(nullptr, INFINITE), WAIT_FAILED);
  EXPECT_EQ(plat::waitForMultipleObjects(0, twice, false, INFINITE), WAIT_FAILED);
  EXPECT_EQ(plat::waitForMultipleObjects(static_cast<DWORD>(tooMany.size()), tooMany.data(), false, 0), WAIT_FAILED);
  // The same object twice is refused when all are waited for, even though the event is signalled.
  EXPECT_EQ(plat::waitForMultipleObjects(2, twice, true, 0), WAIT_FAILED);
  EXPECT_EQ(plat::waitForMultipleObjects(2, withClosed, false, INFINITE), WAIT_FAILED);
  EXPECT_FALSE(plat::setEvent(closed));
  EXPECT_FALSE(plat::closeHandle(closed));
}

TEST(PlatSemaphore, CreationChecksItsCounts) {
  struct Case {
    plat::LONG initial, maximum;
    bool valid;
  };
  // Valid pairs satisfy 0 <= initial <= maximum with a maximum of at least 1, which is why 0/0
  // fails although the counts agree.
  for (const Case& c : {Case{0, 1, true}, Case{3, 3, true}, Case{2, 1, false}, Case{-1, 1, false}, Case{0, 0, false}}) {
    HANDLE semaphore = plat::createSemaphore(c.initial, c.maximum);
    EXPECT_EQ(semaphore != nullptr, c.valid) << c.initial << "/" << c.maximum;
    if (semaphore) plat::closeHandle(semaphore);
  }
}

TEST(PlatSemaphore, WaitsTakeCountsAndReleasesReportThePreviousCount) {
  Handles handles;
  HANDLE semaphore = handles.keep(plat::createSemaphore(2, 3));
  EXPECT_EQ(plat::waitForSingleObject(semaphore, 0), WAIT_OBJECT_0);
  EXPECT_EQ(plat::waitForSingleObject(semaphore, 0), WAIT_OBJECT_0);
  EXPECT_EQ(plat::waitForSingleObject(semaphore, 0), WAIT_TIMEOUT);

  plat::LONG previous = -1;
  // The count goes from 0 to 1, and the value before the release is reported.
  ASSERT_TRUE(plat::releaseSemaphore(semaphore, 1, &previous));
  EXPECT_EQ(previous, 0);
  EXPECT_FALSE(plat::releaseSemaphore(semaphore, 3, &previous));  // 1 + 3 passes the maximum
  // 1 + INT_MAX does not fit a LONG, so the limit has to be checked without letting the sum wrap.
  EXPECT_FALSE(plat::releaseSemaphore(semaphore, INT_MAX, &previous));
  EXPECT_FALSE(plat::releaseSemaphore(semaphore, 0, &previous));
  ASSERT_TRUE(plat::releaseSemaphore(semaphore, 2, &previous));
  // Still 1, so the three refused releases added nothing. The count is now 1 + 2 = 3, which the
  // loop below uses up.
  EXPECT_EQ(previous, 1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(plat::waitForSingleObject(semaphore, 0), WAIT_OBJECT_0);
  EXPECT_EQ(plat::waitForSingleObject(semaphore, 0), WAIT_TIMEOUT);
  EXPECT_FALSE(plat::setEvent(semaphore));  // a semaphore is not an event
}

TEST(PlatCriticalSection, OwnerReentersOthersWaitUntilTheLastLeave) {
  plat::CriticalSection section;
  // Tries from a second thread, since a try by the owner succeeds through recursion. It leaves at
  // once on success, so the section is free again when the thread ends.
  auto otherCanEnter = [&section]() {
    bool entered = false;
    auto probe = plat::startThread([&]() -> DWORD {
      entered = section.tryEnter();
      if (entered) section.leave();
      return 0;
    });
    EXPECT_TRUE(plat::joinThread(probe.handle, INFINITE));
    plat::closeHandle(probe.handle);
    return entered;
  };
  section.enter();
  EXPECT_TRUE(section.tryEnter());  // recursion
  EXPECT_FALSE(otherCanEnter());
  // Entered twice, so this brings the depth from 2 to 1 and the section is still owned.
  section.leave();
  EXPECT_FALSE(otherCanEnter());
  section.leave();
  EXPECT_TRUE(otherCanEnter());
}

TEST(PlatInterlocked, CountersReturnNewValuesAndSurviveConcurrentUse) {
  volatile plat::LONG value = 0;
  EXPECT_EQ(plat::interlockedIncrement(&value), 1);
  EXPECT_EQ(plat::interlockedDecrement(&value), 0);
  EXPECT_EQ(plat::interlockedDecrement(&value), -1);
  // Exchange and compare-exchange return the old value, unlike increment and decrement, which
  // return the new one.
  EXPECT_EQ(plat::interlockedExchange(&value, 10), -1);
  // The second argument is the new value and the third the one expected: 10 is not 11, so 20 is
  // not stored.
  EXPECT_EQ(plat::interlockedCompareExchange(&value, 20, 11), 10);  // no match: unchanged
  EXPECT_EQ(value, 10);
  EXPECT_EQ(plat::interlockedCompareExchange(&value, 20, 10), 10);
  EXPECT_EQ(value, 20);

  volatile plat::LONG shared = 0;
  std::vector<plat::StartedThread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.push_back(plat::startThread([&shared]() -> DWORD {
      for (int i = 0; i < 10000; ++i) plat::interlockedIncrement(&shared);
      return 0;
    }));
  }
  joinAll(threads);
  // Four threads add 10000 each; a single lost update would leave the sum below 40000.
  EXPECT_EQ(shared, 40000);
}

}  // namespace
