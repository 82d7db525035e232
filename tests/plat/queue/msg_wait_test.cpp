// Waiting for a message or an object at once.

#include <gtest/gtest.h>

#include <thread>

#include "../windows/recording_window.h"
#include "plat/queue.h"
#include "plat/sync.h"
#include "plat/thread.h"
#include "plat/timer.h"

namespace {

using namespace plat;

TEST(MsgWait, WakesForAnObjectAMessageOrTheTimeOut) {
  HANDLE event = createEvent(false, false);
  ASSERT_NE(event, nullptr);
  MSG msg;
  // Messages left by earlier tests on this thread would otherwise end the wait in the rows that
  // expect none.
  while (peekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
  struct Case {
    const char* name;
    bool setEvent;
    bool postMessage;
    DWORD expected;
  };
  // With one object, index 0 means the object and index 1, the object count, means a message.
  const Case cases[] = {
      {"object signalled", true, false, WAIT_OBJECT_0},
      {"message queued", false, true, WAIT_OBJECT_0 + 1},
      {"both: the object first", true, true, WAIT_OBJECT_0},
      {"nothing", false, false, WAIT_TIMEOUT},
  };
  for (const auto& c : cases) {
    if (c.setEvent) setEvent(event);
    if (c.postMessage) {
      ASSERT_TRUE(postThreadMessage(currentThreadId(), WM_USER, 0, 0));
    }
    EXPECT_EQ(msgWaitForMultipleObjects(1, &event, 20), c.expected) << c.name;
    // The wait only reports a message and leaves it queued, so queue and event are both cleared
    // before the next row.
    while (peekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    resetEvent(event);
  }
  // A count of one with no handle array must fail.
  EXPECT_EQ(msgWaitForMultipleObjects(1, nullptr, 0), WAIT_FAILED);
  closeHandle(event);
}

TEST(MsgWait, ServesSentMessagesAndWakesForObjectsSetByOtherThreads) {
  test::ensureClass("MsgWaitWindow");
  HWND window = test::makeTopLevel("MsgWaitWindow", 0, 0, 10, 10, 0);
  HANDLE event = createEvent(true, false);
  // The send returns only after this thread has handled the message. If the wait below did not
  // serve it, the event would never be set and the wait would never end.
  std::thread other([&] {
    EXPECT_EQ(sendMessage(window, WM_USER + 3, 0, 0), 0) << "answered while the owner waits";
    setEvent(event);
  });
  EXPECT_EQ(msgWaitForMultipleObjects(1, &event, INFINITE), WAIT_OBJECT_0);
  other.join();
  EXPECT_EQ(test::MessageLog::instance().count(window, WM_USER + 3), 1u);

  // A due timer is a message too.
  resetEvent(event);
  ASSERT_TRUE(setTimer(window, 1, 10, nullptr));
  // The long limit turns a timer that never fires into a failed check instead of a hang.
  EXPECT_EQ(msgWaitForMultipleObjects(1, &event, 10000), WAIT_OBJECT_0 + 1);
  killTimer(window, 1);
  closeHandle(event);
  destroyWindow(window);
}

}  // namespace
