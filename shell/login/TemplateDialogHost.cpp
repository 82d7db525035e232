#include "login/TemplateDialogHost.h"

#include "login/LogicDialog.h"
#include "plat/queue.h"
#include "plat/window.h"

namespace shell {
namespace {

constexpr plat::DWORD kPumpPauseMs = 20;

}  // namespace

int TemplateDialogHost::RunModeless(DialogLogic& logic, plat::HWND owner, bool foreground,
                                    const std::function<bool()>& keepRunning) {
  LogicDialog dialog(logic, owner);
  if (!dialog.Create() || !dialog.View()) return kNoWindow;
  plat::showWindow(dialog.Window(), plat::SW_SHOW);
  if (foreground) dialog.View()->BringToFront();
  while (dialog.Window()) {
    if (keepRunning && !keepRunning()) break;
    if (!dialog.PumpMessages()) break;  // a WM_QUIT, or the window went
    // Up to the pause, but awake at once for the member's next key or click.
    if (dialog.Window()) (void)plat::waitForMessage(kPumpPauseMs);
  }
  const int result = dialog.Ended() ? dialog.LogicResult() : kStopped;
  if (dialog.Window()) dialog.End(kStopped);
  return result;
}

int TemplateDialogHost::RunModal(DialogLogic& logic, plat::HWND owner) {
  LogicDialog dialog(logic, owner);
  return static_cast<int>(dialog.DoModal());
}

}  // namespace shell
