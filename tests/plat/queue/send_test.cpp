// Sending across threads: blocking hand-over, service inside waits, time-outs.

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <thread>

#include "../windows/recording_window.h"
#include "plat/clock.h"
#include "plat/queue.h"
#include "plat/thread.h"

namespace {

using namespace plat;

constexpr UINT kDouble = WM_USER + 1;     // answers wParam * 2
constexpr UINT kCallBack = WM_USER + 2;   // sends kDouble to the window in lParam, answers its result + 1
constexpr UINT kRaise = WM_USER + 3;      // raises
constexpr UINT kMark = WM_USER + 4;       // recorded only

std::atomic<int> raisedInPump{0};

LRESULT sendProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  test::MessageLog::instance().add(hwnd, message, wParam, lParam);
  switch (message) {
    case kDouble: return static_cast<LRESULT>(wParam * 2);
    case kCallBack: return sendMessage(reinterpret_cast<HWND>(lParam), kDouble, wParam, 0) + 1;
    case kRaise: throw std::runtime_error("raised on the owner thread");
    default: return defWindowProc(hwnd, message, wParam, lParam);
  }
}

// A thread that owns one window and runs `body` (by default a get/dispatch
// loop until WM_QUIT, counting the messages get returned).
class Worker {
 public:
  using Body = std::function<void(Worker&)>;
  explicit Worker(Body body = {}) {
    test::ensureClass("SendTestWindow", sendProc);
    std::promise<void> ready;
    auto started = ready.get_future();
    thread_ = std::thread([this, body, &ready] {
      window = test::makeTopLevel("SendTestWindow", 0, 0, 10, 10, 0);  // hidden: no WM_PAINT
      thread = currentThreadId();
      ready.set_value();
      if (body)
        body(*this);
      else
        pumpUntilQuit();
    });
    started.wait();
  }
  ~Worker() {
    EXPECT_TRUE(postThreadMessage(thread, WM_QUIT, 0, 0));
    release.set_value();
    thread_.join();
  }
  void pumpUntilQuit() {
    MSG msg;
    for (;;) {
      try {
        if (getMessage(&msg, nullptr, 0, 0) <= 0) break;
      } catch (const std::runtime_error&) {
        ++raisedInPump;
        continue;
      }
      ++gotFromGet;
      dispatchMessage(&msg);
    }
  }
  HWND window = nullptr;
  ThreadId thread = 0;
  std::atomic<int> gotFromGet{0};
  std::promise<void> release;  // for bodies that block

 private:
  std::thread thread_;
};

TEST(CrossThreadSend, SentMessagesAreHandledDuringABlockingGet) {
  Worker worker;
  EXPECT_EQ(sendMessage(worker.window, kDouble, 21, 0), 42);
  EXPECT_EQ(worker.gotFromGet.load(), 0) << "a sent message never comes out of get";
  EXPECT_EQ(sendMessage(worker.window, kDouble, 5, 0), 10);
}

TEST(CrossThreadSend, TwoThreadsSendingToEachOtherNeverDeadlock) {
  test::ensureClass("SendTestWindow", sendProc);
  HWND mine = test::makeTopLevel("SendTestWindow");
  struct Case {
    const char* name;
    bool nested;  // the receiver calls back into the sender while handling
  };
  const Case cases[] = {{"simultaneous", false}, {"nested call-back", true}};
  for (const auto& c : cases) {
    std::atomic<bool> go{false};
    std::atomic<bool> workerDone{false};
    const ThreadId me = currentThreadId();
    Worker worker([&](Worker& self) {
      while (!go) std::this_thread::yield();
      for (int i = 0; i < 200; ++i) {
        if (c.nested)
          EXPECT_EQ(sendMessage(mine, kCallBack, i, reinterpret_cast<LPARAM>(self.window)), 2 * i + 1) << c.name;
        else
          EXPECT_EQ(sendMessage(mine, kDouble, i, 0), 2 * i) << c.name;
      }
      workerDone = true;
      wakeThread(me);
      self.pumpUntilQuit();
    });
    go = true;
    for (int i = 0; i < 200; ++i) {
      if (c.nested)
        EXPECT_EQ(sendMessage(worker.window, kCallBack, i, reinterpret_cast<LPARAM>(mine)), 2 * i + 1) << c.name;
      else
        EXPECT_EQ(sendMessage(worker.window, kDouble, i, 0), 2 * i) << c.name;
    }
    // Serve the worker's last sends until it is through.
    while (!workerDone) waitForMessage(0xFFFFFFFFu);
  }
  destroyWindow(mine);
}

struct TickShift {
  DWORD saved = tickOffset();
  explicit TickShift(DWORD by) { setTickOffset(saved + by); }
  ~TickShift() { setTickOffset(saved); }
};

TEST(SendWithTimeout, AHungOwnerIsRecognisedAndTimedOutMessagesAreDropped) {
  test::MessageLog::instance().clear();
  // The worker looks at its queue once, then blocks outside any pump.
  std::promise<void> parked;
  Worker worker([&parked](Worker& self) {
    MSG msg;
    peekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
    parked.set_value();
    self.release.get_future().wait();
    self.pumpUntilQuit();
  });
  parked.get_future().wait();

  struct Case {
    const char* name;
    UINT flags;
    DWORD shiftMs;  // how long the owner seems to have been away
    DWORD timeoutMs;
  };
  const Case cases[] = {
      {"abort if hung, owner silent for 6 s", SMTO_ABORTIFHUNG, 6000, 600000},
      {"plain time-out", SMTO_NORMAL, 0, 30},
  };
  for (const auto& c : cases) {
    TickShift shift(c.shiftMs);
    EXPECT_EQ(isHungWindow(worker.window), c.shiftMs > kHungThresholdMs) << c.name;
    LRESULT result = 99;
    EXPECT_FALSE(sendMessageTimeout(worker.window, kMark, 1, 0, c.flags, c.timeoutMs, &result)) << c.name;
    EXPECT_EQ(result, 0) << c.name;
  }
  worker.release.set_value();
  worker.release = std::promise<void>();
  // Once it pumps again, it answers, and the timed-out messages never arrive.
  EXPECT_EQ(sendMessage(worker.window, kDouble, 4, 0), 8);
  EXPECT_EQ(test::MessageLog::instance().count(worker.window, kMark), 0u);
}

TEST(SendWithTimeout, AnOwnerWaitingInItsPumpIsNotHung) {
  Worker worker;
  // Let the worker settle into its blocking get.
  EXPECT_EQ(sendMessage(worker.window, kDouble, 1, 0), 2);
  TickShift shift(60000);
  // Silent for a minute, but blocked in its pump: not hung (once it is back there).
  while (isHungWindow(worker.window)) std::this_thread::yield();
  LRESULT result = 0;
  EXPECT_TRUE(sendMessageTimeout(worker.window, kDouble, 3, 0, SMTO_ABORTIFHUNG, 5000, &result));
  EXPECT_EQ(result, 6);
}

TEST(CrossThreadSend, ARaisingReceiverAnswersZeroAndItsPumpSeesTheException) {
  raisedInPump = 0;
  Worker worker;
  EXPECT_EQ(sendMessage(worker.window, kRaise, 0, 0), 0);
  EXPECT_EQ(sendMessage(worker.window, kDouble, 2, 0), 4) << "the receiver goes on after its handler";
  EXPECT_EQ(raisedInPump.load(), 1);
}

TEST(CrossThreadSend, SendingToAStaleWindowAnswersZero) {
  HWND stale = nullptr;
  {
    Worker worker;
    stale = worker.window;
    EXPECT_TRUE(destroyWindow(stale)) << "destroyed from another thread, by its owner";
    EXPECT_FALSE(isWindow(stale));
  }
  EXPECT_EQ(sendMessage(stale, kDouble, 1, 0), 0);
  LRESULT result = 5;
  EXPECT_FALSE(sendMessageTimeout(stale, kDouble, 1, 0, SMTO_NORMAL, 10, &result));
}

}  // namespace
