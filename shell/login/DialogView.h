#pragma once
// The seam between a dialog's logic and its window. A dialog's fields,
// checks and results are plain logic (DialogLogic) that reads and writes its
// controls only through a DialogView, and a DialogHost runs it: modeless on
// a worker thread, or modal. The program's host makes real dialogs from the
// shell's templates; tests drive the same logic through a view of their own.
//
// Control ids are those of the dialog templates. Texts are 8-bit
// (Windows-1252). A view belongs to the thread that runs the dialog.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "core/DialogControls.h"
#include "plat/types.h"

namespace shell {

// From DialogItems (the field check's needs): Window(), the dialog window
// (owner of its message boxes; null when it has none); HasItem(id), whether a
// control of that id exists; ItemText(id), edit and static texts (for a combo
// box with an edit field: the edit's text); FocusItem(id), the control's whole
// text selected and the focus given to it.
class DialogView : public DialogItems {
 public:
  virtual void SetItemText(int id, std::string_view text) = 0;
  // The most characters the user can type into the edit.
  virtual void LimitItemText(int id, size_t limit) = 0;
  // Check boxes.
  virtual bool IsItemChecked(int id) const = 0;
  virtual void SetItemChecked(int id, bool checked) = 0;
  // Combo boxes: the list, the selection (-1: none) and an item's text.
  virtual void AddListItem(int id, std::string_view text) = 0;
  virtual int ListSelection(int id) const = 0;
  virtual void SetListSelection(int id, int index) = 0;
  virtual std::string ListItemText(int id, int index) const = 0;
  // Brings the dialog to the front (ForceForeground).
  virtual void BringToFront() = 0;
  // Ends the run with the result (a modeless run: the window goes).
  virtual void End(int result) = 0;
};

// Notification codes of WM_COMMAND that the dialogs tell apart.
inline constexpr int kNotifyClicked = 0;          // BN_CLICKED
inline constexpr int kNotifySelectionChange = 1;  // CBN_SELCHANGE
inline constexpr int kNotifyEditUpdate = 6;       // CBN_EDITUPDATE

class DialogLogic;

class DialogHost {
 public:
  // The result of a modeless run ended because the thread was asked to stop.
  static constexpr int kStopped = 0;
  // The result of a run whose dialog could not be made (no usable template).
  static constexpr int kNoWindow = -1;

  virtual ~DialogHost() = default;
  // Creates the dialog modeless on the calling thread (brought to the front
  // when asked), pumps its messages and sleeps 20 ms between pumps while it
  // is open and keepRunning() is true; returns its result, or kStopped when
  // keepRunning() turned false first (the dialog is ended).
  virtual int RunModeless(DialogLogic& dialog, plat::HWND owner, bool foreground,
                          const std::function<bool()>& keepRunning) = 0;
  // Runs the dialog modally and returns its result.
  virtual int RunModal(DialogLogic& dialog, plat::HWND owner) = 0;
};

}  // namespace shell
