/*
 * Default answers to a dialog's start and its commands: OK and Cancel end the run and count as
 * handled, and an id of 0 switches the link or help control off.
 */
#include "login/DialogLogic.h"

#include "core/BrowserLinks.h"

namespace shell {

bool DialogLogic::OnInitDialog(DialogView&) { return true; }

bool DialogLogic::OnCommand(DialogView& view, int id, int code) {
  if (id == 1 || id == 2) {
    view.End(id);
    return true;
  }
  if (linkControlId_ != 0 && id == linkControlId_ && code == kNotifyClicked) {
    OpenHomePage(view.Window());
  } else if (helpControlId_ != 0 && id == helpControlId_) {
    OpenHelpPage(view.Window());
  }
  return false;
}

}  // namespace shell
