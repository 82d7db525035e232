// The modal loop dialogs will share with message boxes.

#include <gtest/gtest.h>

#include "../windows/recording_window.h"
#include "plat/input.h"
#include "plat/msgbox.h"
#include "plat/queue.h"

namespace {

using namespace plat;

// All four messages are queued before the loop starts, so the outcome rests on queue order alone
// and no second thread is needed.
TEST(ModalLoop, OffersEachMessageFirstAndEndsWhenFinished) {
  test::ensureClass("ModalLoopWindow");
  HWND window = test::makeTopLevel("ModalLoopWindow", 0, 0, 10, 10, 0);
  test::MessageLog::instance().clear();
  ASSERT_TRUE(postMessage(window, WM_KEYDOWN, VK_RETURN, keyLParam(VK_RETURN, false, false)));  // taken by the pre-step
  ASSERT_TRUE(postMessage(window, WM_USER, 0, 0));                                              // dispatched
  ASSERT_TRUE(postMessage(window, WM_USER + 1, 0, 0));                                          // ends the loop
  ASSERT_TRUE(postMessage(window, WM_USER + 2, 0, 0));                                          // left for later
  int consumed = 0;
  bool done = false;
  const bool ended = runModalLoop([&] { return done; },
                                  [&](MSG& msg) {
                                    // Setting the flag here does not take the message: the
                                    // callback returns false for WM_USER + 1, so it is still
                                    // dispatched, which is why the log below holds it. The loop
                                    // has to test the flag after that dispatch and before fetching
                                    // WM_USER + 2.
                                    if (msg.message == WM_USER + 1) done = true;
                                    if (msg.message != WM_KEYDOWN) return false;
                                    ++consumed;
                                    return true;  // as a dialog takes Enter for its default button
                                  });
  EXPECT_TRUE(ended);
  EXPECT_EQ(consumed, 1);
  EXPECT_EQ(test::MessageLog::instance().codes(window), (std::vector<UINT>{WM_USER, WM_USER + 1}))
      << "no key reached the window, and nothing after the end";
  MSG msg;
  // Removing the leftover proves it was never fetched.
  ASSERT_TRUE(peekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_USER + 2u);
  destroyWindow(window);
}

TEST(ModalLoop, AQuitEndsTheLoopAndIsPostedAgain) {
  // The end test always says false, so only this quit can stop the loop, and the false result
  // tells the caller so.
  postQuitMessage(9);
  EXPECT_FALSE(runModalLoop([] { return false; }));
  MSG msg;
  // A result of 0 means WM_QUIT was fetched, and its wParam still carries the exit code 9 for an
  // outer loop.
  EXPECT_EQ(getMessage(&msg, nullptr, 0, 0), 0);
  EXPECT_EQ(msg.wParam, 9u);
}

}  // namespace
