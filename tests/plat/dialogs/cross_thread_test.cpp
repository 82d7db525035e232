// Item text across threads: a dialog on a thread of its own, read and set
// from the test's thread with the time-out forms, while its thread serves
// them and while it is busy and cannot.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>

#include "dialog_test_support.h"
#include "plat/window.h"

namespace {

using namespace plat;
using namespace dialog_test;

// Gives each test a nested dialog that lives on its own thread, so every call a test makes on it
// crosses threads. A test that makes the thread busy must release it before TearDown, which joins
// it.
class CrossThreadText : public ::testing::Test {
 protected:
  void SetUp() override {
    // The thread that creates the window also pumps for it and destroys it, since a window belongs
    // to its creating thread.
    thread_ = std::make_unique<UiThread>([this] {
      HWND dialog = createDialogParam(nullptr, kNestedDialog, nullptr, quietProc, 0);
      showWindow(dialog, SW_SHOWNORMAL);
      dialog_ = dialog;
      pumpUntilQuit(dialog);
      destroyWindow(dialog);
    });
    DialogInfo info;
    ASSERT_TRUE(waitForDialog(kNestedDialog, 10000, &info));
    // Nothing makes the thread's own store happen before waitForDialog returns, so the handle is
    // stored here too; both writes give the same value.
    dialog_ = info.hwnd;
  }
  void TearDown() override {
    // WM_QUIT has to be posted before the reset, whose join would otherwise wait for a pump that
    // does not end.
    thread_->quit();
    thread_.reset();
  }
  // Keeps the dialog's thread inside a handler until the returned promise is kept.
  std::shared_ptr<std::promise<void>> makeBusy() {
    // The promises are shared because the closure on the dialog's thread and the caller both use
    // them after this function has returned.
    auto release = std::make_shared<std::promise<void>>();
    auto busy = std::make_shared<std::promise<void>>();
    EXPECT_TRUE(runOnDialogThread(dialog_, [release, busy] {
      busy->set_value();
      release->get_future().wait();
    }));
    // Returns only once the handler is running, so the calls a test makes next are sure to meet a
    // busy thread.
    busy->get_future().wait();
    return release;
  }

  std::atomic<HWND> dialog_{nullptr};
  std::unique_ptr<UiThread> thread_;
};

TEST_F(CrossThreadText, TextIsSetAndReadOnTheDialogsThread) {
  for (DWORD timeout : {500u, 2000u}) {
    const std::string text = "set with " + std::to_string(timeout);
    EXPECT_TRUE(setDlgItemTextTimeout(dialog_, 303, text, SMTO_NORMAL, timeout));
    std::string read;
    EXPECT_TRUE(getDlgItemTextTimeout(dialog_, 303, &read, SMTO_NORMAL, timeout));
    EXPECT_EQ(read, text);
    // Room for five characters and the terminator: "set with 500" is cut to "set w", and the count
    // returned leaves the terminator out.
    char buffer[6];
    LRESULT copied = 0;
    EXPECT_TRUE(sendMessageTimeout(getDlgItem(dialog_, 303), WM_GETTEXT, sizeof buffer,
                                   reinterpret_cast<LPARAM>(buffer), SMTO_NORMAL, timeout, &copied));
    EXPECT_EQ(copied, 5);
    EXPECT_STREQ(buffer, "set w");
  }
  std::string read;
  EXPECT_FALSE(getDlgItemTextTimeout(dialog_, 999, &read, SMTO_NORMAL, 500)) << "no such control";
}

TEST_F(CrossThreadText, ABusyThreadMakesTheCallsGiveUpAndLeavesNoRequestBehind) {
  ASSERT_TRUE(setDlgItemTextTimeout(dialog_, 303, "before", SMTO_NORMAL, 2000));
  auto release = makeBusy();
  HWND edit = getDlgItem(dialog_, 303);
  const auto started = std::chrono::steady_clock::now();
  std::string read = "untouched";
  EXPECT_FALSE(getDlgItemTextTimeout(dialog_, 303, &read, SMTO_NORMAL, 500));
  EXPECT_EQ(read, "untouched");
  // Only a lower bound is checked: the call must have waited out its time-out rather than failed
  // at once.
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(500));
  EXPECT_FALSE(setDlgItemTextTimeout(dialog_, 303, "too late", SMTO_NORMAL, 500));
  {
    // The caller's buffer is gone before the owner could serve the request.
    auto buffer = std::make_unique<char[]>(64);
    // Starts at -1 so that the 0 expected below must have been written by the call that timed out.
    LRESULT copied = -1;
    EXPECT_FALSE(sendMessageTimeout(edit, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(buffer.get()), SMTO_NORMAL, 500,
                                    &copied));
    EXPECT_EQ(copied, 0);
    char text[] = "too late as well";
    EXPECT_FALSE(sendMessageTimeout(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text), SMTO_NORMAL, 500, &copied));
  }
  release->set_value();
  // Lets the thread work through its queue first; a request left behind would by then have
  // replaced "before".
  ASSERT_TRUE(waitForDialogIdle(dialog_, 10000));
  std::string after;
  EXPECT_TRUE(getDlgItemTextTimeout(dialog_, 303, &after, SMTO_NORMAL, 2000));
  EXPECT_EQ(after, "before") << "the requests that timed out were withdrawn, not served late";
}

TEST_F(CrossThreadText, AutomationReadsGiveUpOnABusyThreadToo) {
  auto release = makeBusy();
  std::vector<DialogControlState> controls;
  EXPECT_FALSE(readDialogControls(dialog_, &controls, 500));
  // The single-control read must give up as well, returning an empty result.
  EXPECT_FALSE(readDialogControl(dialog_, 303, 500));
  release->set_value();
  EXPECT_TRUE(readDialogControls(dialog_, &controls, 5000));
  EXPECT_EQ(controls.size(), 4u);
}

}  // namespace
