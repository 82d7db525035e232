#include "app/WindowDialogs.h"

#include <vector>

#include "app/StartupMilestones.h"
#include "core/ShellCore.h"
#include "core/ShellVersion.h"
#include "login/DialogLogic.h"
#include "plat/controls.h"
#include "plat/dialog.h"
#include "plat/queue.h"
#include "plat/resource.h"
#include "plat/thread.h"
#include "plat/window.h"

namespace shell {
namespace {

constexpr plat::DWORD kPumpPauseMs = 20;

// One run of a dialog: its logic, and the view made over the window as soon
// as the window exists (in WM_INITDIALOG, which comes before it is shown).
struct Run {
  DialogLogic* logic = nullptr;
  std::unique_ptr<WindowDialogView> view;
};

plat::INT_PTR DialogProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
  if (message == plat::WM_INITDIALOG) {
    auto* run = reinterpret_cast<Run*>(lParam);
    plat::setWindowLongPtr(dialog, plat::DWLP_USER, static_cast<plat::LONG_PTR>(lParam));
    run->view = std::make_unique<WindowDialogView>(dialog);
    return run->logic->OnInitDialog(*run->view) ? 1 : 0;
  }
  auto* run = reinterpret_cast<Run*>(plat::getWindowLongPtr(dialog, plat::DWLP_USER));
  if (!run || !run->view || message != plat::WM_COMMAND) return 0;
  const int id = static_cast<int>(wParam & 0xFFFF);
  const int code = static_cast<int>((wParam >> 16) & 0xFFFF);
  return run->logic->OnCommand(*run->view, id, code) ? 1 : 0;
}

}  // namespace

bool WindowDialogView::HasItem(int id) const { return plat::getDlgItem(dialog_, id) != nullptr; }

std::string WindowDialogView::ItemText(int id) const { return plat::getDlgItemText(dialog_, id); }

void WindowDialogView::SetItemText(int id, std::string_view text) {
  (void)plat::setDlgItemText(dialog_, id, std::string(text));
}

void WindowDialogView::LimitItemText(int id, size_t limit) {
  (void)plat::sendDlgItemMessage(dialog_, id, plat::EM_LIMITTEXT, static_cast<plat::WPARAM>(limit), 0);
}

void WindowDialogView::FocusItem(int id) {
  plat::HWND item = plat::getDlgItem(dialog_, id);
  if (!item) return;
  plat::setFocus(item);
  (void)plat::sendMessage(item, plat::EM_SETSEL, 0, static_cast<plat::LPARAM>(-1));
}

bool WindowDialogView::IsItemChecked(int id) const { return plat::isDlgButtonChecked(dialog_, id) == plat::BST_CHECKED; }

void WindowDialogView::SetItemChecked(int id, bool checked) {
  (void)plat::checkDlgButton(dialog_, id, checked ? plat::BST_CHECKED : plat::BST_UNCHECKED);
}

void WindowDialogView::AddListItem(int id, std::string_view text) {
  const std::string item(text);
  (void)plat::sendDlgItemMessage(dialog_, id, plat::CB_ADDSTRING, 0, reinterpret_cast<plat::LPARAM>(item.c_str()));
}

int WindowDialogView::ListSelection(int id) const {
  return static_cast<int>(plat::sendDlgItemMessage(dialog_, id, plat::CB_GETCURSEL, 0, 0));
}

void WindowDialogView::SetListSelection(int id, int index) {
  (void)plat::sendDlgItemMessage(dialog_, id, plat::CB_SETCURSEL, static_cast<plat::WPARAM>(index), 0);
}

std::string WindowDialogView::ListItemText(int id, int index) const {
  const auto length = plat::sendDlgItemMessage(dialog_, id, plat::CB_GETLBTEXTLEN, static_cast<plat::WPARAM>(index), 0);
  if (length < 0) return {};
  std::vector<char> text(static_cast<size_t>(length) + 1, '\0');
  (void)plat::sendDlgItemMessage(dialog_, id, plat::CB_GETLBTEXT, static_cast<plat::WPARAM>(index),
                                 reinterpret_cast<plat::LPARAM>(text.data()));
  return std::string(text.data());
}

void WindowDialogView::BringToFront() { ForceForeground(dialog_); }

void WindowDialogView::End(int result) {
  if (ended_) return;
  ended_ = true;
  result_ = result;
  (void)plat::endDialog(dialog_, result);
}

bool WindowDialogs::HasTemplate(int templateId) {
  return static_cast<bool>(plat::findResource(ShellGetInstance(), "DIALOG", plat::ResourceId(templateId)));
}

int WindowDialogs::RunModeless(DialogLogic& dialog, plat::HWND owner, bool foreground,
                               const std::function<bool()>& keepRunning) {
  if (!HasTemplate(dialog.TemplateId())) return fallback_->Host().RunModeless(dialog, owner, foreground, keepRunning);
  Run run{&dialog, nullptr};
  plat::HWND window = plat::createDialogParam(ShellGetInstance(), plat::ResourceId(dialog.TemplateId()), owner,
                                              &DialogProc, reinterpret_cast<plat::LPARAM>(&run));
  if (!window || !run.view) return fallback_->Host().RunModeless(dialog, owner, foreground, keepRunning);
  WindowDialogView& view = *run.view;
  plat::showWindow(window, plat::SW_SHOW);
  if (foreground) view.BringToFront();
  LogMilestone("Dialog " + std::to_string(dialog.TemplateId()) + " is open in a window.");
  bool stopped = false;
  while (!stopped && !view.Ended() && plat::isWindow(window)) {
    if ((keepRunning && !keepRunning()) || IsQuitting()) {
      stopped = true;
      break;
    }
    plat::MSG msg;
    while (!view.Ended() && plat::peekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE)) {
      if (msg.message == plat::WM_QUIT) {
        // The thread is asked to end: the quit stays for its own pump.
        plat::postQuitMessage(static_cast<int>(msg.wParam));
        stopped = true;
        break;
      }
      if (plat::isDialogMessage(window, &msg)) continue;
      plat::translateMessage(&msg);
      plat::dispatchMessage(&msg);
    }
    // Up to the pause, but awake at once for the member's next key or click.
    if (!stopped && !view.Ended()) (void)plat::waitForMessage(kPumpPauseMs);
  }
  const int result = view.Ended() ? view.Result() : kStopped;
  if (plat::isWindow(window)) plat::destroyWindow(window);
  LogMilestone("Dialog " + std::to_string(dialog.TemplateId()) + " ended with " + std::to_string(result) + ".");
  return result;
}

int WindowDialogs::RunModal(DialogLogic& dialog, plat::HWND owner) {
  if (!HasTemplate(dialog.TemplateId())) return fallback_->Host().RunModal(dialog, owner);
  Run run{&dialog, nullptr};
  const plat::INT_PTR result = plat::dialogBoxParam(ShellGetInstance(), plat::ResourceId(dialog.TemplateId()), owner,
                                                    &DialogProc, reinterpret_cast<plat::LPARAM>(&run));
  if (result == -1 && !run.view) return fallback_->Host().RunModal(dialog, owner);
  return static_cast<int>(result);
}

}  // namespace shell
