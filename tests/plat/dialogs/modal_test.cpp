// Modal dialogs driven through the automation: scripted answers as a user
// gives them, nesting with message boxes and dialogs, and dialogs ended or
// destroyed from inside their own procedure.

#include <gtest/gtest.h>

#include <atomic>

#include "dialog_test_support.h"
#include "form_dialog.h"
#include "plat/window.h"

namespace {

using namespace plat;
using namespace dialog_test;

// Everything happens around one blocking call: the script is queued first, dialogBoxParam returns
// once the script's last press ends the dialog, and the checks afterwards read the procedure's log
// and the automation's record.
TEST(ModalDialogs, AScriptFillsTheFormAsAUserWouldAndTheRecordKeepsWhatWasShown) {
  AutomationReset reset;
  formLog().clear();
  queueDialogScript(kFormDialog, [](HWND dialog) {
    setDlgItemText(dialog, 202, "preset");  // a password already there when the script starts
    EXPECT_TRUE(typeIntoControl(dialog, 201, "alice"));
    // Control 202 already holds "preset", so this shows that typing replaces the text: if it were
    // appended, the log would end up with "presethunter2".
    EXPECT_TRUE(typeIntoControl(dialog, 202, "hunter2"));
    EXPECT_TRUE(pickComboItem(dialog, 230, 2));
    EXPECT_TRUE(typeIntoControl(dialog, 231, "irc.example"));
    EXPECT_TRUE(pickListItem(dialog, 240, 1));
    EXPECT_TRUE(pickListItem(dialog, 250, 1));
    EXPECT_TRUE(pressDialogButton(dialog, 220));
    EXPECT_TRUE(pressDialogButton(dialog, 212));
    EXPECT_FALSE(pressDialogButton(dialog, 201)) << "an edit is not a button";
    // Item numbers start at 0. The combo holds Modem, ISDN and LAN, so 2 picked LAN above and 3 is
    // one too many. The refused pick must leave the choice alone, as the log still expects 2 and
    // "LAN".
    EXPECT_FALSE(pickComboItem(dialog, 230, 3)) << "past the end" ;
    const auto password = readDialogControl(dialog, 202);
    ASSERT_TRUE(password);
    EXPECT_EQ(password->text, "hunter2") << "a live read gives the text";
    const auto list = readDialogControl(dialog, 250);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->rows, (std::vector<std::vector<std::string>>{{"ann", "12"}, {"bob", "7"}}));
    EXPECT_EQ(list->selection, 1);
    // OK has to come last, since it ends the dialog and the reads above need live controls.
    EXPECT_TRUE(pressDialogButton(dialog, IDOK));
  });
  // 0x5EED is an arbitrary marker that must arrive unchanged as the procedure's init parameter.
  EXPECT_EQ(dialogBoxParam(nullptr, kFormDialog, nullptr, formProc, 0x5EED), IDOK);

  FormLog& log = formLog();
  EXPECT_EQ(log.initParam, 0x5EED);
  EXPECT_EQ(log.name, "alice");
  EXPECT_EQ(log.password, "hunter2") << "typing into a focused edit replaces its selected text";
  EXPECT_EQ(log.combo, 2);
  EXPECT_EQ(log.comboText, "LAN");
  EXPECT_EQ(log.editableText, "irc.example");
  EXPECT_EQ(log.list, 1);
  EXPECT_TRUE(log.sound);
  EXPECT_EQ(log.speed, 212);
  EXPECT_EQ(log.changedRows, std::vector<int>{1});
  EXPECT_TRUE(log.saw(201, EN_CHANGE));
  EXPECT_TRUE(log.saw(230, CBN_SELCHANGE));
  EXPECT_TRUE(log.saw(231, CBN_EDITCHANGE));
  EXPECT_TRUE(log.saw(240, LBN_SELCHANGE));
  EXPECT_TRUE(log.saw(220, BN_CLICKED));

  // The record outlives the window, so the dialog can still be inspected here after it has closed.
  const auto shown = recordedDialogs();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].templateNumber, kFormDialog);
  EXPECT_EQ(shown[0].caption, "Form");
  EXPECT_TRUE(shown[0].modal);
  EXPECT_FALSE(shown[0].open);
  EXPECT_EQ(shown[0].result, IDOK);
  ASSERT_EQ(shown[0].shownControls.size(), 17u);
  // The index is the control's position in the record, not its id: position 1 holds control 201
  // and position 8 the combo's three items.
  EXPECT_EQ(shown[0].shownControls[1].id, 201);
  EXPECT_TRUE(shown[0].shownControls[1].focused) << "the first tab stop has the focus when shown";
  EXPECT_EQ(shown[0].shownControls[8].items, (std::vector<std::string>{"Modem", "ISDN", "LAN"}));
  EXPECT_TRUE(listOpenDialogs().empty());
}

TEST(ModalDialogs, QueuedAnswersAreTakenOnePerDialogInOrder) {
  AutomationReset reset;
  // Queued first but meant for the second dialog. If answers were handed out strictly from the
  // front, the form would take this one and return IDCANCEL instead of IDOK.
  queueDialogAnswer(kConfirmDialog, IDCANCEL);
  queueDialogAnswer(0u, IDOK);  // any dialog
  const DLGPROC proc = [](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
    if (message == WM_INITDIALOG) return 1;
    if (message == WM_COMMAND && (loWord(wParam) == IDOK || loWord(wParam) == IDCANCEL))
      return endDialog(dialog, loWord(wParam));
    return 0;
  };
  EXPECT_EQ(dialogBox(nullptr, kFormDialog, nullptr, proc), IDOK) << "the any-dialog answer; Confirm's waits";
  // Opened by name this time, yet it must match the answer queued under kConfirmDialog. The record
  // then gives the name in capitals, though it was passed in lower case.
  EXPECT_EQ(dialogBox(nullptr, "confirm", nullptr, proc), IDCANCEL);
  const auto shown = recordedDialogs();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].templateName, "CONFIRM");
  EXPECT_EQ(shown[1].result, IDCANCEL);
}

// The nested dialog (template 300): "Ask" opens a message box, "Inner" the
// Confirm dialog, both owned by it; OK ends it with 1.
struct NestedLog {
  // The fields are atomic because the dialog's thread writes them while the test's thread reads
  // them. The starting zeros differ from the answers the test expects.
  std::atomic<int> boxAnswer{0};
  std::atomic<INT_PTR> innerResult{0};
  std::atomic<bool> aliveAfterBox{false};
};
NestedLog nestedLog;

INT_PTR confirmProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) return 1;
  if (message == WM_COMMAND && (loWord(wParam) == IDOK || loWord(wParam) == IDCANCEL)) return endDialog(dialog, loWord(wParam));
  return 0;
}

// Commands 301 and 302 each run a nested loop inside this call, so the outer procedure is still on
// the stack while the inner window is open, and its result is stored only after that window has
// closed.
INT_PTR nestedProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) return 1;
  if (message != WM_COMMAND) return 0;
  switch (loWord(wParam)) {
    case 301:
      nestedLog.boxAnswer = messageBox(dialog, "Leave the room?", "Nested", MB_YESNO | MB_ICONQUESTION);
      // Still here, though the dialog was ended while the box was open.
      nestedLog.aliveAfterBox = isWindow(dialog) && setDlgItemText(dialog, 303, "after the box");
      return 1;
    case 302:
      // Passing this dialog as the owner is what gets it disabled while the inner one runs.
      nestedLog.innerResult = dialogBoxParam(nullptr, kConfirmDialog, dialog, confirmProc, 0);
      return 1;
    case IDOK:
      endDialog(dialog, 1);
      return 1;
    default:
      return 0;
  }
}

// The dialogs run on their own thread, because each call there blocks, while the test's thread
// presses buttons and checks the state between the steps.
TEST(ModalDialogs, NestedLoopsKeepTheOuterDialogDisabledAndAliveUntilTheyReturn) {
  AutomationReset reset;
  WindowClass ownerClass;
  ownerClass.className = "NestedOwner";
  ownerClass.windowProc = defWindowProc;
  (void)registerClass(ownerClass);
  std::atomic<HWND> owner{nullptr};
  std::atomic<INT_PTR> result{0};
  UiThread thread([&] {
    // Stored before the dialog starts, so once waitForDialog succeeds the test can read the owner
    // without another wait.
    owner = createWindow(0, "NestedOwner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                         nullptr, nullptr);
    result = dialogBoxParam(nullptr, kNestedDialog, owner, nestedProc, 0);
    destroyWindow(owner);
  });
  DialogInfo outer;
  ASSERT_TRUE(waitForDialog(kNestedDialog, 10000, &outer));
  EXPECT_EQ(outer.owner, owner.load());
  EXPECT_FALSE(isWindowEnabled(owner)) << "the owner is disabled while the dialog runs";

  // A dialog over the dialog.
  ASSERT_TRUE(pressDialogButton(outer.hwnd, 302));
  DialogInfo inner;
  ASSERT_TRUE(waitForDialog(kConfirmDialog, 10000, &inner));
  EXPECT_EQ(listOpenDialogs().size(), 2u);
  EXPECT_FALSE(isWindowEnabled(outer.hwnd));
  EXPECT_FALSE(isWindowEnabled(owner));
  ASSERT_TRUE(pressDialogButton(inner.hwnd, IDCANCEL));
  ASSERT_TRUE(waitForDialogClosed(inner.hwnd, 10000));
  // The inner window being gone is not enough: its call must also return and nestedProc must store
  // the result. Waiting for the outer dialog to go idle covers both before innerResult is read.
  ASSERT_TRUE(waitForDialogIdle(outer.hwnd, 10000));
  EXPECT_EQ(nestedLog.innerResult.load(), IDCANCEL);
  EXPECT_TRUE(isWindowEnabled(outer.hwnd)) << "enabled again when the inner dialog returned";
  // The outer dialog is still running, so only one level is enabled again.
  EXPECT_FALSE(isWindowEnabled(owner));

  // A message box over the dialog, and the dialog ended while the box is open.
  ASSERT_TRUE(pressDialogButton(outer.hwnd, 301));
  MessageBoxRecord box;
  ASSERT_TRUE(waitForMessageBox(1, 10000, &box));
  EXPECT_EQ(box.owner, outer.hwnd);
  EXPECT_FALSE(isWindowEnabled(outer.hwnd));
  // 42 differs from the 1 that the OK command would give, so the final result shows that this call
  // ended the dialog. The value has to be kept until the message box returns and the outer loop
  // can finish.
  EXPECT_TRUE(endDialog(outer.hwnd, 42));
  ASSERT_TRUE(waitForDialogIdle(outer.hwnd, 10000));
  EXPECT_TRUE(isWindow(outer.hwnd)) << "the box's loop still runs inside the dialog's procedure";
  EXPECT_TRUE(answerMessageBox(box.serial, IDYES));
  // After the join the dialog's thread has stored everything, so the values below are final.
  thread.join();
  EXPECT_EQ(result.load(), 42);
  EXPECT_EQ(nestedLog.boxAnswer.load(), IDYES);
  EXPECT_TRUE(nestedLog.aliveAfterBox.load());
  EXPECT_FALSE(isWindow(outer.hwnd));
}

// Ways a procedure ends its own dialog from inside its OK command.
enum class Ending { destroy, endThenDestroy, endThenNotify, destroyInInit };
// The procedure receives no pointer to the test case, so the chosen ending reaches it through this
// global, which must be set before the dialog is created.
std::atomic<Ending> ending{Ending::destroy};
std::atomic<int> notificationsAfterEnd{0};

INT_PTR endingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    if (ending == Ending::destroyInInit) destroyWindow(dialog);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  // Counted ahead of the IDOK check, because this command comes from control 303 and would
  // otherwise return uncounted.
  if (loWord(wParam) == 303 && hiWord(wParam) == EN_CHANGE) ++notificationsAfterEnd;
  if (loWord(wParam) != IDOK) return 0;
  switch (ending.load()) {
    case Ending::destroy:
      destroyWindow(dialog);
      break;
    case Ending::endThenDestroy:
      // The result set first must survive the destruction: 5 comes back here, while destroying
      // without ending gives -1.
      endDialog(dialog, 5);
      destroyWindow(dialog);
      break;
    case Ending::endThenNotify:
      endDialog(dialog, 6);
      // A control tells the ended dialog something (at once, and once more
      // posted, which the loop never gets to).
      setDlgItemText(dialog, 303, "late");
      (void)postMessage(dialog, WM_COMMAND, makeLong(303, EN_CHANGE), reinterpret_cast<LPARAM>(getDlgItem(dialog, 303)));
      break;
    case Ending::destroyInInit:
      break;
  }
  return 1;
}

TEST(ModalDialogs, ADialogEndedOrDestroyedInsideItsProcedureReturnsItsResult) {
  struct Case {
    Ending how;
    INT_PTR modalResult;
  };
  const Case cases[] = {
      {Ending::destroy, -1}, {Ending::endThenDestroy, 5}, {Ending::endThenNotify, 6}, {Ending::destroyInInit, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.how));
    AutomationReset reset;
    ending = c.how;
    notificationsAfterEnd = 0;
    // The other endings wait for an OK command, so without a queued answer the modal call would
    // not return. With destroyInInit the window is gone before a button could be pressed.
    if (c.how != Ending::destroyInInit) queueDialogAnswer(kNestedDialog, IDOK);
    EXPECT_EQ(dialogBoxParam(nullptr, kNestedDialog, nullptr, endingProc, 0), c.modalResult);
    EXPECT_TRUE(listOpenDialogs().empty());
    if (c.how == Ending::endThenNotify) {
      // The text change notifies at once and counts 1. A count of 2 would mean the loop went on to
      // dispatch the posted message after the dialog had ended.
      EXPECT_EQ(notificationsAfterEnd.load(), 1);
    }
    // The same from a modeless dialog, which the procedure destroys itself.
    if (c.how == Ending::endThenNotify) continue;
    // The endThenNotify case stops before this, because it never destroys the window, and ending a
    // modeless dialog only hides it, so the last check would fail.
    HWND modeless = createDialogParam(nullptr, kNestedDialog, nullptr, endingProc, 0);
    if (c.how == Ending::destroyInInit) {
      // A window destroyed during WM_INITDIALOG must come back as null, not as a stale handle.
      EXPECT_EQ(modeless, nullptr);
      continue;
    }
    ASSERT_NE(modeless, nullptr);
    EXPECT_FALSE(pressDialogButton(modeless, IDOK)) << "hidden, so not pressed";
    showWindow(modeless, SW_SHOWNORMAL);
    // The press must report success even though the procedure destroys the dialog while handling
    // it.
    EXPECT_TRUE(pressDialogButton(modeless, IDOK));
    EXPECT_FALSE(isWindow(modeless));
  }
}

}  // namespace
