// Message boxes: recording, scripted answers, other threads, the modal loop.

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "../windows/recording_window.h"
#include "plat/msgbox.h"
#include "plat/queue.h"
#include "plat/thread.h"
#include "plat/timer.h"

namespace {

using namespace plat;

// Scripted answers and recorded boxes outlive a single test, so they are reset before and after
// each one. A leftover answer would close the next test's box at once, and leftover records would
// upset the counts.
class MessageBoxes : public ::testing::Test {
 protected:
  void SetUp() override { resetMessageBoxAutomation(); }
  void TearDown() override { resetMessageBoxAutomation(); }
};

TEST_F(MessageBoxes, ScriptedAnswersAreTakenInOrderAndEveryBoxIsRecorded) {
  struct Case {
    UINT style;
    int answer;
  };
  const Case cases[] = {
      {MB_OK | MB_ICONERROR | MB_TASKMODAL | MB_TOPMOST, IDOK},
      {MB_YESNOCANCEL | MB_ICONQUESTION, IDCANCEL},
      {MB_YESNO | MB_ICONEXCLAMATION, IDNO},
      {MB_OKCANCEL | MB_ICONINFORMATION | MB_SYSTEMMODAL, IDOK},
  };
  // The answers are queued before any box opens, so each messageBox call finds its own waiting and
  // returns without a user. The first answer goes to the first box.
  for (const auto& c : cases) queueMessageBoxAnswer(c.answer);
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(messageBox(nullptr, "text " + std::to_string(i), "ZEV Error", cases[i].style), cases[i].answer);
  const auto records = recordedMessageBoxes();
  ASSERT_EQ(records.size(), std::size(cases));
  for (size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(records[i].text, "text " + std::to_string(i));
    EXPECT_EQ(records[i].caption, "ZEV Error");
    EXPECT_EQ(records[i].style, cases[i].style);
    // Each record names the thread that opened the box, here the test's own.
    EXPECT_EQ(records[i].thread, currentThreadId());
    EXPECT_FALSE(records[i].open);
    EXPECT_EQ(records[i].result, cases[i].answer);
  }
}

TEST_F(MessageBoxes, ABoxOnASecondThreadWaitsForItsAnswer) {
  // launch::async forces a real second thread. A deferred call would not run until get(), and the
  // wait below would find no box.
  std::future<int> answered = std::async(std::launch::async, [] {
    return messageBox(nullptr, "Are you sure you want to cancel the operation?", "ZEVshell ", MB_YESNO | MB_ICONQUESTION);
  });
  MessageBoxRecord shown;
  // Waits up to ten seconds for the first box, since the other thread may not have opened it yet.
  ASSERT_TRUE(waitForMessageBox(1, 10000, &shown));
  EXPECT_TRUE(shown.open) << "no answer yet: the box stays open";
  EXPECT_EQ(shown.text, "Are you sure you want to cancel the operation?");
  EXPECT_NE(shown.thread, currentThreadId());
  // endActiveMessageBox acts on the calling thread's boxes only, so the other thread's box stays
  // open.
  EXPECT_FALSE(endActiveMessageBox(IDNO)) << "this thread has no box open";
  // An answer queued while a box is already waiting reaches that box, and get() then returns it.
  queueMessageBoxAnswer(IDYES);
  EXPECT_EQ(answered.get(), IDYES);
  EXPECT_TRUE(waitForNoOpenMessageBox(1000));
}

TEST_F(MessageBoxes, TheModalLoopKeepsDispatchingAndATimerEndsTheBoxWithZero) {
  test::ensureClass("MessageBoxOwner");
  HWND owner = test::makeTopLevel("MessageBoxOwner");
  // Draining comes before clearing: messages left from creating the window are dispatched first,
  // and then the log is emptied, so the count below covers the box alone.
  test::drainQueue();
  test::MessageLog::instance().clear();
  // Static because a TIMERPROC is a plain function pointer and its lambda can't capture. They are
  // set again below, since statics keep their values when the test is repeated in one run.
  static std::atomic<int> ticks{0};
  static HWND seenOwner = nullptr;
  static bool ownerDisabledDuringBox = false;
  ticks = 0;
  seenOwner = owner;
  // Nothing pumps messages between this line and messageBox, so only the box's own loop can
  // deliver it.
  ASSERT_TRUE(postMessage(owner, WM_USER + 5, 0, 0));  // handled by the box's loop
  const TIMERPROC timedOut = [](HWND, UINT, uintptr_t, DWORD) {
    // The first two ticks show that the loop goes on running. The third looks at the owner while
    // the box is still up, then ends it.
    if (++ticks < 3) return;
    ownerDisabledDuringBox = !isWindowEnabled(seenOwner);
    EXPECT_TRUE(endActiveMessageBox(0));
  };
  // A timer without a window gets its id from the system, so the returned value is what killTimer
  // needs.
  const uintptr_t timer = setTimer(nullptr, 0, 10, timedOut);
  const int result = messageBox(owner, "Disconnected", "Zantor", MB_OKCANCEL | MB_ICONINFORMATION | MB_TASKMODAL);
  killTimer(nullptr, timer);
  // 0 is no button's id, so the caller can tell a box ended by the timer from one answered by a
  // person.
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ticks.load(), 3) << "timers ran inside the box's loop";
  EXPECT_EQ(test::MessageLog::instance().count(owner, WM_USER + 5), 1u) << "posted messages were dispatched";
  EXPECT_TRUE(ownerDisabledDuringBox);
  EXPECT_TRUE(isWindowEnabled(owner)) << "enabled again afterwards";
  EXPECT_FALSE(endActiveMessageBox(0)) << "nothing left to end";
  destroyWindow(owner);
}

TEST_F(MessageBoxes, AThreadInsideABoxStillAnswersMessagesSentToIt) {
  test::ensureClass("MessageBoxSendTarget");
  HWND window = test::makeTopLevel("MessageBoxSendTarget", 0, 0, 10, 10, 0);
  test::MessageLog::instance().clear();
  std::thread other([window] {
    ASSERT_TRUE(waitForMessageBox(1, 10000, nullptr));
    // The window belongs to the test's thread, which is inside messageBox by now. The answer is
    // queued only after this call returns, so the box can't close before its loop has served the
    // message; a loop that didn't serve it would leave both threads waiting.
    sendMessage(window, WM_USER + 9, 0, 0);  // blocks until the box's loop serves it
    queueMessageBoxAnswer(IDOK);
  });
  EXPECT_EQ(messageBox(nullptr, "busy", "c", MB_OK), IDOK);
  // Joined before the log is read and the window destroyed, so the other thread is finished with
  // both.
  other.join();
  EXPECT_EQ(test::MessageLog::instance().count(window, WM_USER + 9), 1u);
  destroyWindow(window);
}

TEST_F(MessageBoxes, APresenterSeesTheBoxOpenAndCloseAndAnswersIt) {
  static std::vector<MessageBoxRecord> told;
  told.clear();
  auto previous = setMessageBoxPresenter([](const MessageBoxRecord& record) {
    told.push_back(record);
    // A person picks "No" later: the answer comes through the pump.
    if (record.open) {
      // The serial is copied by value because the thread may outlive this call and its record.
      // Answering from another thread also lets the presenter return at once.
      const uint64_t serial = record.serial;
      std::thread([serial] { answerMessageBox(serial, IDNO); }).detach();
    }
  });
  EXPECT_EQ(messageBox(nullptr, "Save?", "Zantor", MB_YESNO), IDNO);
  // One call for opening and one for closing; the second carries the result.
  ASSERT_EQ(told.size(), 2u);
  EXPECT_TRUE(told[0].open);
  EXPECT_EQ(told[0].text, "Save?");
  EXPECT_FALSE(told[1].open);
  EXPECT_EQ(told[1].result, IDNO);
  // The serial names one box for good: once that box is closed, a late answer is refused and can't
  // reach another box.
  EXPECT_FALSE(answerMessageBox(told[0].serial, IDYES)) << "already closed";
  setMessageBoxPresenter(previous);
}

// The outer box's loop runs the first timer, which opens the inner box from inside that loop. The
// second timer ends the inner box, and then the quit message ends the outer one.
TEST_F(MessageBoxes, NestedBoxesEndInnermostFirstAndQuitEndsTheLoop) {
  static int innerResult = -1;
  const TIMERPROC openInner = [](HWND, UINT, uintptr_t id, DWORD) {
    // Timers repeat, so this one is stopped first; otherwise the inner box's loop would run it
    // again and open yet another box.
    killTimer(nullptr, id);
    const TIMERPROC endInner = [](HWND, UINT, uintptr_t innerId, DWORD) {
      killTimer(nullptr, innerId);
      // Ends the innermost box only. IDRETRY is not a button of an MB_OK box, so the result can
      // only have come from this call.
      endActiveMessageBox(IDRETRY);
    };
    ASSERT_TRUE(setTimer(nullptr, 0, 10, endInner));
    innerResult = messageBox(nullptr, "inner", "c", MB_OK);
    postQuitMessage(3);  // ends the outer box; the outer pump must still see it
  };
  ASSERT_TRUE(setTimer(nullptr, 0, 10, openInner));
  // A box ended by a quit message returns 0, as no button was chosen.
  EXPECT_EQ(messageBox(nullptr, "outer", "c", MB_OK), 0);
  EXPECT_EQ(innerResult, IDRETRY);
  MSG msg;
  // The box's loop saw the quit message but must leave it for the caller's loop, with its exit
  // code 3. Removing it here also keeps it from ending a later test's loop.
  ASSERT_TRUE(peekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 3u);
  const auto records = recordedMessageBoxes();
  ASSERT_EQ(records.size(), 2u);
  // Records are kept in the order the boxes opened, so the inner one is second although it closed
  // first.
  EXPECT_EQ(records[1].text, "inner");
  EXPECT_EQ(records[1].result, IDRETRY);
}

}  // namespace
