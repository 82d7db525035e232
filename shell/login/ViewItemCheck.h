#pragma once
// The login dialogs' notices on a DialogView. Their fields are checked by
// core/DialogControls.h ValidateDlgItem, which takes a view as it takes a
// dialog window.

#include <string>

#include "login/DialogView.h"

namespace shell {

// An information box with the text, owned by the dialog, then the focus to
// the control (0: none).
void TellAndFocus(DialogView& view, const std::string& text, int focusId);

}  // namespace shell
