#pragma once
// The DialogHost of the program: each dialog is a shell dialog (ZEVdlg)
// made from its template (the translation's first, then the program's; the
// logic's template id names it), its logic behind a view of the window
// (LogicDialog). A modeless run is made and pumped on the calling thread
// (the login thread's dialogs); a modal run has the toolkit's own loop.
//
// Threads: stateless; any thread may run its own dialogs at the same time
// as another runs its.

#include "login/DialogView.h"

namespace shell {

class TemplateDialogHost : public DialogHost {
 public:
  // Creates the dialog, shows it (in front when asked), then handles every
  // waiting message of the thread (the dialog's keys through its
  // is-dialog-message step) and waits up to 20 ms for more while it is open
  // and keepRunning() holds. A WM_QUIT ends the run with kStopped and is
  // posted again for the thread's own loop. kNoWindow when the dialog
  // could not be made.
  int RunModeless(DialogLogic& dialog, plat::HWND owner, bool foreground,
                  const std::function<bool()>& keepRunning) override;
  int RunModal(DialogLogic& dialog, plat::HWND owner) override;
};

}  // namespace shell
