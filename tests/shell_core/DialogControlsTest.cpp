// Dialog-control helpers on real child windows: item text, validation with
// its message boxes and focus, limits, check boxes, and setting a text on a
// control whose thread does not answer.

#include "core/DialogControls.h"

#include <gtest/gtest.h>

#include <thread>

#include "../plat/windows/recording_window.h"
#include "ShellTestHome.h"
#include "core/ControlMessages.h"
#include "plat/clock.h"
#include "plat/msgbox.h"
#include "plat/thread.h"

namespace {

using namespace shell;
using shell_test::ShellTestHome;

// No control is created with kMissingId, so it stands for an item the dialog lacks.
constexpr int kLabelId = 10, kEditId = 11, kCheckId = 12, kMissingId = 99;

// An edit or check box as far as the helpers need one: records what it is
// sent and keeps its check state in its user data.
plat::LRESULT ControlProc(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
  // Logged before anything is handled, so the check-box messages answered below appear in the log
  // too.
  test::MessageLog::instance().add(hwnd, message, wParam, lParam);
  if (message == controls::BM_SETCHECK) {
    // The user data is the whole check state. It is zero until the first BM_SETCHECK, which is why
    // a new control reads as unchecked.
    plat::setWindowLongPtr(hwnd, plat::GWLP_USERDATA, static_cast<plat::LONG_PTR>(wParam));
    return 0;
  }
  if (message == controls::BM_GETCHECK) return plat::getWindowLongPtr(hwnd, plat::GWLP_USERDATA);
  return plat::defWindowProc(hwnd, message, wParam, lParam);
}

// The dialog and its three children share one window class, so ControlProc logs the messages of
// all four in the one MessageLog. Tests tell them apart by window handle.
class DialogControls : public ShellTestHome {
 protected:
  void SetUp() override {
    test::ensureClass("ShellCoreTestControl", ControlProc);
    plat::resetMessageBoxAutomation();
    test::MessageLog::instance().clear();
    dialog_ = test::makeTopLevel("ShellCoreTestControl");
    label_ = test::makeChild("ShellCoreTestControl", dialog_, 0, 0, 50, 10, kLabelId);
    edit_ = test::makeChild("ShellCoreTestControl", dialog_, 0, 20, 50, 10, kEditId);
    check_ = test::makeChild("ShellCoreTestControl", dialog_, 0, 40, 50, 10, kCheckId);
    ASSERT_TRUE(dialog_ && label_ && edit_ && check_);
  }
  void TearDown() override {
    plat::destroyWindow(dialog_);
    plat::resetMessageBoxAutomation();
  }
  // Looks for a select-all sent to the edit and then checks that the edit has the focus now. It
  // searches everything logged since the last clear, so a test that repeats the check must clear
  // the log in between.
  bool SelectedAllAndFocused() {
    for (const auto& entry : test::MessageLog::instance().all()) {
      // A selection from 0 to -1 is the Win32 way to select the whole text.
      if (entry.hwnd == edit_ && entry.message == controls::EM_SETSEL && entry.wParam == 0 && entry.lParam == -1) {
        return plat::getFocus() == edit_;
      }
    }
    return false;
  }
  plat::HWND dialog_ = nullptr, label_ = nullptr, edit_ = nullptr, check_ = nullptr;
};

TEST_F(DialogControls, ItemTextIsReadWithItsLimit) {
  struct Case {
    const char* text;
    size_t limit;
    bool fits;
  };
  // A limit of 0 means no limit of the caller's own. "CardShark" has 9 characters, so 9 fits and 8
  // does not, and even then the full text is handed back.
  const Case cases[] = {
      {"CardShark", 0, true}, {"CardShark", 9, true}, {"CardShark", 8, false}, {"", 1, true},
  };
  for (const Case& c : cases) {
    plat::setWindowText(edit_, c.text);
    // The old content shows, in the row with the empty text, that the output is really overwritten
    // and not just left alone.
    std::string text = "old";
    EXPECT_EQ(GetDlgItemString(dialog_, kEditId, text, c.limit), c.fits) << c.text << " " << c.limit;
    EXPECT_EQ(text, c.text);
  }
  // Without a caller's limit the text still stops at kMaxItemText, and the call reports success
  // although the rest is missing.
  plat::setWindowText(edit_, std::string(2000, 'y'));
  std::string text;
  EXPECT_TRUE(GetDlgItemString(dialog_, kEditId, text, 0));
  EXPECT_EQ(text.size(), kMaxItemText);
  EXPECT_FALSE(GetDlgItemString(dialog_, kMissingId, text, 0));
}

TEST_F(DialogControls, ValidationTellsTheUserWhatIsWrongAndFocusesTheField) {
  struct Case {
    const char* label;
    const char* text;
    size_t limit;
    bool required;
    bool valid;
    const char* message;  // empty: no box
  };
  // The label supplies the name in the message. Its first single & is dropped and && becomes one
  // &, so "Fish && &Chips" gives "Fish & &Chips" with the later & kept. An empty label becomes
  // "Item". "ThirteenChars" is one over the limit of 12, and an empty text passes when it is not
  // required.
  const Case cases[] = {
      {"&Member name", "", 12, false, true, ""},
      {"&Member name", "Bob", 12, true, true, ""},
      {"&Member name", "", 12, true, false, "Please enter Member name."},
      {"&Member name", "ThirteenChars", 12, true, false, "Member name limited to 12 characters."},
      {"", "", 5, true, false, "Please enter Item."},
      {"Fish && &Chips", "", 5, true, false, "Please enter Fish & &Chips."},
  };
  for (const Case& c : cases) {
    plat::resetMessageBoxAutomation();
    // Clearing the log and the focus for each row means a select-all or focus left by an earlier
    // row cannot satisfy the check below.
    test::MessageLog::instance().clear();
    plat::setFocus(nullptr);
    plat::setWindowText(label_, c.label);
    plat::setWindowText(edit_, c.text);
    // An answer is queued only for rows that should raise a box, so none is left waiting after a
    // valid row.
    if (!c.valid) plat::queueMessageBoxAnswer(plat::IDOK);
    std::string text;
    EXPECT_EQ(ValidateDlgItem(dialog_, kEditId, kLabelId, text, c.limit, c.required), c.valid) << c.message;
    const auto boxes = plat::recordedMessageBoxes();
    if (*c.message) {
      ASSERT_EQ(boxes.size(), 1u) << c.message;
      EXPECT_EQ(boxes[0].text, c.message);
      EXPECT_EQ(boxes[0].caption, "ZEVshell ");
      EXPECT_EQ(boxes[0].owner, dialog_);
      EXPECT_TRUE(SelectedAllAndFocused()) << c.message;
    } else {
      EXPECT_TRUE(boxes.empty()) << c.text;
    }
  }
}

TEST_F(DialogControls, LimitsChecksAndFocus) {
  LimitDlgItemText(dialog_, kEditId, 31);
  EXPECT_EQ(test::MessageLog::instance().count(edit_, controls::EM_LIMITTEXT), 1u);
  EXPECT_FALSE(IsDlgItemChecked(dialog_, kCheckId));
  SetDlgItemCheck(dialog_, kCheckId, true);
  EXPECT_TRUE(IsDlgItemChecked(dialog_, kCheckId));
  SetDlgItemCheck(dialog_, kCheckId, false);
  EXPECT_FALSE(IsDlgItemChecked(dialog_, kCheckId));
  EXPECT_FALSE(IsDlgItemChecked(dialog_, kMissingId));
  FocusDlgItem(dialog_, kEditId);
  EXPECT_TRUE(SelectedAllAndFocused());
  FocusDlgItem(dialog_, kMissingId);  // nothing happens
}

// The other dialog belongs to a second thread, so a text sent to it arrives only when that thread
// serves its messages. The events set the order: made says the windows exist, pump lets the owner
// begin serving, and quit ends its loop.
TEST_F(DialogControls, ATextIsSetAcrossThreadsAndGivenUpOnAThreadThatDoesNotAnswer) {
  plat::HANDLE made = plat::createEvent(true, false);
  plat::HANDLE pump = plat::createEvent(true, false);
  plat::HANDLE quit = plat::createEvent(true, false);
  plat::HWND otherDialog = nullptr;
  std::thread owner([&] {
    otherDialog = test::makeTopLevel("ShellCoreTestControl");
    test::makeChild("ShellCoreTestControl", otherDialog, 0, 0, 10, 10, kEditId);
    // Signalled after otherDialog is written. The test thread reads that variable only after
    // waiting for this event, which keeps the two accesses in order.
    plat::setEvent(made);
    plat::waitForSingleObject(pump, plat::INFINITE);  // busy: answers nothing until told
    while (plat::msgWaitForMultipleObjects(1, &quit, plat::INFINITE) != plat::WAIT_OBJECT_0) test::drainQueue();
    // A window has to be destroyed by the thread that created it, so this is done here and not
    // after the join.
    plat::destroyWindow(otherDialog);
  });
  ASSERT_EQ(plat::waitForSingleObject(made, 10000), plat::WAIT_OBJECT_0);
  const plat::HWND otherEdit = plat::getDlgItem(otherDialog, kEditId);

  // The difference of two unsigned tick counts stays right even if the counter wraps between them.
  const plat::DWORD before = plat::tickCount();
  SetDlgItemTextTimeout(otherDialog, kEditId, "late");
  // Only a lower bound: the call has to keep trying for at least 500 ms before it gives up, and
  // returning at all shows that it does not wait for the busy thread.
  EXPECT_GE(plat::tickCount() - before, 500u);
  plat::setEvent(pump);
  // The owner now serves its queue, so the same call gets through. Only the final text is checked,
  // whatever became of "late".
  SetDlgItemTextTimeout(otherDialog, kEditId, "answered");
  EXPECT_EQ(plat::getWindowText(otherEdit), "answered");

  plat::setEvent(quit);
  owner.join();
  // The owner thread waits on pump and quit, so the handles may be closed only after it has been
  // joined.
  for (plat::HANDLE h : {made, pump, quit}) plat::closeHandle(h);
}

}  // namespace
