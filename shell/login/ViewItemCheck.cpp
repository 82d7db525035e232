/*
 * Shows a notice first and moves the focus after the member has dismissed it.
 */
#include "login/ViewItemCheck.h"

#include "core/ShellMessageBox.h"

namespace shell {

void TellAndFocus(DialogView& view, const std::string& text, int focusId) {
  // The "%s" keeps percent signs in the text literal.
  ShellMessageBoxFor(view.Window(), plat::MB_OK, kMessageInformation, "%s", text.c_str());
  if (focusId != 0) view.FocusItem(focusId);
}

}  // namespace shell
