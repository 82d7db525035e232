#pragma once
// Automation of dialogs for tests: a process-wide hook that lists the open
// dialogs, reads their controls, operates them as a user would, answers them
// from a script and records what was shown. Message boxes have their own
// half of it in msgbox.h.
//
// Threads: every call may come from any thread. Reads run on the dialog's
// own thread (sent to it, with a time-out, so a dialog whose thread is busy
// gives false instead of hanging the test). Actions (type, press, pick, key)
// run on the dialog's thread as well: from that thread at once, from another
// one queued to it without waiting, because an action may open a nested
// modal loop (a message box from a button's WM_COMMAND) that only ends when
// the test answers it. Calls queued to one thread run in the order made, and
// a read queued after an action sees what the action did (or, when the action
// opened a nested loop, what it had done before the loop).
//
// Operating a control goes the way the user's input goes: typing gives the
// edit the focus as the Tab key would (its text selected) and sends one
// WM_CHAR per byte, so the control's limits, filters and notifications
// (EN_CHANGE, CBN_EDITCHANGE) take effect; pressing sends BM_CLICK (nothing
// for a disabled or hidden button); picking selects as a click in the list
// does (CBN_SELCHANGE, LBN_SELCHANGE with LBS_NOTIFY, LVN_ITEMCHANGED).
// Keys for the dialog's own navigation (Tab, Enter, Esc, arrows) are best
// injected with plat/input.h, which is the path real keys take through the
// owner's pump and its is-dialog-message step.
//
// Records keep what the user saw: the text of a password edit is recorded as
// its mask characters, never in the clear.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "plat/dialog.h"
#include "plat/resource.h"
#include "plat/types.h"

namespace plat {

// One control as read (or as recorded when its dialog was shown).
struct DialogControlState {
  HWND hwnd = nullptr;
  int id = 0;
  std::string className;  // as registered ("Button", "Edit", ...)
  std::string text;       // the window text (a combo box's: its field)
  DWORD style = 0;
  bool visible = false;
  bool enabled = false;
  bool focused = false;  // it, or a child of it (a combo box's field), has the focus
  UINT check = 0;        // buttons: BST_UNCHECKED, BST_CHECKED
  int selection = -1;    // combo box, list box, list view: the selected index
  std::vector<std::string> items;              // combo box and list box texts
  std::vector<std::vector<std::string>> rows;  // list view: each row's item and sub-item texts
  int rangeLow = 0, rangeHigh = 0, position = 0;  // progress bar
};

// One dialog: open now, or as recorded.
struct DialogInfo {
  uint64_t serial = 0;  // 1, 2, ... in the order the dialogs were made
  HWND hwnd = nullptr;
  HWND owner = nullptr;
  ThreadId thread = 0;
  UINT templateNumber = 0;   // 0 when the template was named (or given as bytes)
  std::string templateName;  // upper case, as resource names are kept
  std::string caption;
  bool modal = false;
  bool open = false;
  bool visible = false;
  INT_PTR result = 0;  // endDialog's, once ended
  // Recorded only: the controls as they stood when the dialog was first shown.
  std::vector<DialogControlState> shownControls;
};

// True when info's template is templateId (by number or, without regard to case, by name).
bool dialogHasTemplate(const DialogInfo& info, const ResourceId& templateId);

// Every open dialog, oldest first.
std::vector<DialogInfo> listOpenDialogs();
// Waits up to timeoutMs for an open, visible dialog of that template and
// returns the newest one.
bool waitForDialog(const ResourceId& templateId, DWORD timeoutMs, DialogInfo* found);
// Waits up to timeoutMs until the dialog window is gone.
bool waitForDialogClosed(HWND dialog, DWORD timeoutMs);

// Waits up to timeoutMs until the dialog's thread has handled everything
// posted to the dialog before the call (injected keys and clicks, posted
// commands); from another thread than the dialog's only.
bool waitForDialogIdle(HWND dialog, DWORD timeoutMs);

// Reads every control of the dialog (its direct children, in tab order), or
// one by id; false / nullopt when the dialog or control is gone or its
// thread did not answer within timeoutMs.
bool readDialogControls(HWND dialog, std::vector<DialogControlState>* controls, DWORD timeoutMs = 5000);
std::optional<DialogControlState> readDialogControl(HWND dialog, int id, DWORD timeoutMs = 5000);

// Actions (see above); false when the dialog or control is missing or is of
// the wrong kind. From the dialog's own thread also false when the control is
// disabled or hidden or the index is past the end; from another thread the
// action is queued and those checks are made when it runs.
bool typeIntoControl(HWND dialog, int id, const std::string& text);
bool pressDialogButton(HWND dialog, int id);
bool pickComboItem(HWND dialog, int id, int index);
bool pickListItem(HWND dialog, int id, int index);  // a list box or a list view
// Runs step on the dialog's thread (queued as the actions are).
bool runOnDialogThread(HWND dialog, std::function<void()> step);

// Scripts: a step queued for a template runs on the dialog's thread when the
// next dialog of that template is shown (after WM_INITDIALOG, inside the
// dialog's loop), and is used once; the number 0 matches any
// dialog. Steps for one template run in the order queued, one per dialog.
using DialogScriptStep = std::function<void(HWND dialog)>;
void queueDialogScript(const ResourceId& templateId, DialogScriptStep step);
// The same, pressing the button buttonId.
void queueDialogAnswer(const ResourceId& templateId, int buttonId);

// Every dialog shown since the last reset, oldest first (the latest 1024),
// with the result of those that ended.
std::vector<DialogInfo> recordedDialogs();
// Drops the record and the queued scripts.
void resetDialogAutomation();

}  // namespace plat
