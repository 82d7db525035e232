#pragma once
// Helpers for the controls of a dialog (dialog window and control id first).
// They work on any child window with that id; edits and buttons answer the
// messages of ControlMessages.h.

#include <cstddef>
#include <string>
#include <string_view>

#include "plat/types.h"

namespace shell {

// The most characters GetDlgItemString reads.
inline constexpr size_t kMaxItemText = 1023;

// False when the control does not exist; otherwise reads its text (up to
// kMaxItemText characters) into text and returns true when limit is 0 or the
// text is not longer than limit.
bool GetDlgItemString(plat::HWND dialog, int id, std::string& text, size_t limit);

// What the field check needs of a dialog's controls: the dialog window (the
// owner of its message boxes), whether a control exists, its text, and the
// focus given to it with its whole text selected. A dialog window is one;
// the login's dialog views are others.
class DialogItems {
 public:
  virtual ~DialogItems() = default;
  virtual plat::HWND Window() const = 0;
  virtual bool HasItem(int id) const = 0;
  virtual std::string ItemText(int id) const = 0;
  virtual void FocusItem(int id) = 0;
};

// GetDlgItemString, true when it succeeded and the text is not empty or not
// required. Otherwise tells the user, in an information box owned by the
// dialog, "<label> limited to <limit> characters." or "Please enter <label>."
// (the label control's text without its first "&", "Item" when it has none),
// selects the edit's text, gives it the focus and returns false.
bool ValidateDlgItem(DialogItems& dialog, int editId, int labelId, std::string& text, size_t limit, bool required);
bool ValidateDlgItem(plat::HWND dialog, int editId, int labelId, std::string& text, size_t limit, bool required);

// Selects the whole text of the control and gives it the focus.
void FocusDlgItem(plat::HWND dialog, int id);
// Sets the text, giving up after 500 ms when the control's thread does not answer.
void SetDlgItemTextTimeout(plat::HWND dialog, int id, std::string_view text);
// Limits the edit to n characters.
void LimitDlgItemText(plat::HWND dialog, int id, size_t n);
// Check box state.
void SetDlgItemCheck(plat::HWND dialog, int id, bool on);
bool IsDlgItemChecked(plat::HWND dialog, int id);

}  // namespace shell
