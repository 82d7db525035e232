// Windows across threads: a child owned by another thread, a thread that ends.

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "plat/queue.h"
#include "plat/thread.h"
#include "plat/window.h"
#include "recording_window.h"

namespace {

using namespace plat;

// Checks that a window stays tied to the thread that made it, both when its parent is destroyed
// from another thread and when its own thread ends. childProc notes here which thread ran
// WM_DESTROY; the value is atomic because the owner thread writes it and the test thread reads it.
std::atomic<ThreadId> destroyedOn{0};

LRESULT childProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) destroyedOn = currentThreadId();
  return defWindowProc(hwnd, message, wParam, lParam);
}

TEST(WindowThreads, AChildOfAnotherThreadIsDestroyedOnItsOwnThread) {
  test::ensureClass("ThreadsParent");
  test::ensureClass("ThreadsChild", childProc);
  HWND parent = test::makeTopLevel("ThreadsParent");
  std::promise<std::pair<HWND, ThreadId>> made;
  std::thread owner([&] {
    HWND child = test::makeChild("ThreadsChild", parent, 0, 0, 10, 10);
    made.set_value({child, currentThreadId()});
    // The owner has to keep fetching messages, since the destruction begun on the test thread runs
    // here. WM_QUIT makes getMessage return 0 and ends the loop.
    MSG msg;
    while (getMessage(&msg, nullptr, 0, 0) > 0) dispatchMessage(&msg);
  });
  const auto [child, ownerThread] = made.get_future().get();
  EXPECT_EQ(getParent(child), parent);
  EXPECT_EQ(getWindowThreadId(child), ownerThread);

  EXPECT_TRUE(destroyWindow(parent));
  EXPECT_FALSE(isWindow(child));
  EXPECT_EQ(destroyedOn.load(), ownerThread) << "its procedure ran on its owner thread";
  ASSERT_TRUE(postThreadMessage(ownerThread, WM_QUIT, 0, 0));
  owner.join();
}

TEST(WindowThreads, AThreadThatEndsTakesItsQueueAndWindowsAlong) {
  test::ensureClass("ThreadsLeftBehind");
  // Needs no lock: it is read only after the join, which orders the thread's writes before the
  // reads.
  std::pair<HWND, ThreadId> made;
  std::thread owner([&] {
    made = {test::makeTopLevel("ThreadsLeftBehind"), currentThreadId()};
    EXPECT_TRUE(postThreadMessage(currentThreadId(), WM_USER, 0, 0));
  });
  owner.join();
  EXPECT_FALSE(isWindow(made.first));
  EXPECT_FALSE(postThreadMessage(made.second, WM_USER, 0, 0));
  EXPECT_EQ(sendMessage(made.first, WM_USER, 0, 0), 0);
}

}  // namespace
