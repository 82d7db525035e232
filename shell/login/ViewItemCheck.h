#pragma once
// The field check of the shell's dialogs on a DialogView, as
// core/DialogControls.h ValidateDlgItem does it on a dialog window: a text
// over its limit gives string 176 ("%s limited to %d characters."), a
// required text that is empty string 177 ("Please enter %s."), with the
// label's text (its first "&" removed, "Item" when it has none), in an
// information box owned by the dialog; the field then gets the focus.

#include <cstddef>
#include <string>

#include "login/DialogView.h"

namespace shell {

// The most characters read from a control.
inline constexpr size_t kMaxViewItemText = 1023;

// True when the control exists, its text (into text, at most
// kMaxViewItemText characters) is within limit (0: any) and it is not empty
// or not required.
bool ValidateViewItem(DialogView& view, int editId, int labelId, std::string& text, size_t limit, bool required);

// An information box with the text, owned by the dialog, then the focus to
// the control (0: none).
void TellAndFocus(DialogView& view, const std::string& text, int focusId);

}  // namespace shell
