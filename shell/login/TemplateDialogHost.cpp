#include "login/TemplateDialogHost.h"

#include <memory>

#include "core/ShellCore.h"
#include "login/DialogLogic.h"
#include "login/TemplateDialogView.h"
#include "plat/dialog.h"
#include "plat/messages.h"
#include "plat/queue.h"
#include "plat/window.h"

namespace shell {
namespace {

constexpr plat::DWORD kPumpPauseMs = 20;

// One run: the logic, and its view once the window exists (WM_INITDIALOG
// comes before the dialog is shown, with the run as its parameter).
struct Run {
  DialogLogic* logic = nullptr;
  std::unique_ptr<TemplateDialogView> view;
};

plat::INT_PTR RunDialogProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
  if (message == plat::WM_INITDIALOG) {
    auto* run = reinterpret_cast<Run*>(lParam);
    plat::setWindowLongPtr(dialog, plat::DWLP_USER, static_cast<plat::LONG_PTR>(lParam));
    run->view = std::make_unique<TemplateDialogView>(dialog);
    return run->logic->OnInitDialog(*run->view) ? 1 : 0;
  }
  auto* run = reinterpret_cast<Run*>(plat::getWindowLongPtr(dialog, plat::DWLP_USER));
  if (!run || !run->view) return 0;
  if (message == plat::WM_DESTROY) {
    // Nothing reaches the logic from a window on its way out.
    plat::setWindowLongPtr(dialog, plat::DWLP_USER, 0);
    return 0;
  }
  if (message != plat::WM_COMMAND) return 0;
  const int id = static_cast<int>(wParam & 0xFFFF);
  const int code = static_cast<int>((wParam >> 16) & 0xFFFF);
  return run->logic->OnCommand(*run->view, id, code) ? 1 : 0;
}

// Handles every message waiting for the thread; false when a WM_QUIT came
// (posted again) or the dialog is gone.
bool PumpWaiting(plat::HWND window, const TemplateDialogView& view) {
  plat::MSG msg;
  while (!view.Ended() && plat::peekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE)) {
    if (msg.message == plat::WM_QUIT) {
      plat::postQuitMessage(static_cast<int>(msg.wParam));
      return false;
    }
    if (plat::isDialogMessage(window, &msg)) continue;
    plat::translateMessage(&msg);
    plat::dispatchMessage(&msg);
  }
  return plat::isWindow(window);
}

}  // namespace

int TemplateDialogHost::RunModeless(DialogLogic& dialog, plat::HWND owner, bool foreground,
                                    const std::function<bool()>& keepRunning) {
  Run run{&dialog, nullptr};
  plat::HWND window = plat::createDialogParam(ShellGetInstance(), plat::ResourceId(dialog.TemplateId()), owner,
                                              &RunDialogProc, reinterpret_cast<plat::LPARAM>(&run));
  if (!window || !run.view) return kNoWindow;
  const TemplateDialogView& view = *run.view;
  plat::showWindow(window, plat::SW_SHOW);
  if (foreground) run.view->BringToFront();
  bool open = true;
  while (open && !view.Ended()) {
    if (keepRunning && !keepRunning()) break;
    open = PumpWaiting(window, view);
    // Up to the pause, but awake at once for the member's next key or click.
    if (open && !view.Ended()) (void)plat::waitForMessage(kPumpPauseMs);
  }
  const int result = view.Ended() ? view.Result() : kStopped;
  if (plat::isWindow(window)) plat::destroyWindow(window);
  return result;
}

int TemplateDialogHost::RunModal(DialogLogic& dialog, plat::HWND owner) {
  Run run{&dialog, nullptr};
  return static_cast<int>(plat::dialogBoxParam(ShellGetInstance(), plat::ResourceId(dialog.TemplateId()), owner,
                                               &RunDialogProc, reinterpret_cast<plat::LPARAM>(&run)));
}

}  // namespace shell
