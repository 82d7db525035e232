/*
 * Runs dialog 101 inside the shell's hidden window and lets other threads update it without
 * waiting on it for long. Create makes the dialog, whose WM_INITDIALOG stores this object in the
 * window and hooks the home button, then turns it into a child of the hidden window and shows
 * both. Updates read dialog_ and do nothing while it is null. Showing controls and fitting lines
 * travel as private messages to DialogProc, and WM_DESTROY undoes the hook and clears the
 * pointers.
 */
#include "core/DownloadProgressWindow.h"

#include "core/ShellDialogBox.h"
#include "core/ZEVdlg.h"
#include "plat/controls.h"
#include "plat/cursor.h"
#include "plat/messages.h"
#include "plat/metrics.h"
#include "plat/queue.h"

namespace shell {
namespace {

constexpr int kDialogId = 101;
constexpr int kHomeIcon = 139;
constexpr plat::DWORD kSendTimeout = 500;
// SMTO_ABORTIFHUNG returns at once when the system already considers the receiving thread hung,
// without waiting out the time.
constexpr plat::UINT kSendFlags = plat::SMTO_NORMAL | plat::SMTO_ABORTIFHUNG;

// Requests the dialog handles on its own thread.
constexpr plat::UINT kShowControl = plat::WM_APP + 1;  // wParam the control, lParam shown
constexpr plat::UINT kFitLines = plat::WM_APP + 2;     // wParam Cancel shown

}  // namespace

DialogProgressView::~DialogProgressView() { Destroy(); }

bool DialogProgressView::Create(plat::HWND hiddenWindow) {
  plat::HWND dialog = CreateShellDialog(kDialogId, hiddenWindow, DialogProc, reinterpret_cast<plat::LPARAM>(this));
  if (hiddenWindow) {
    // The hidden window takes the outer size that holds the dialog.
    plat::RECT size{};
    // Without a dialog the size stays zero, so the hidden window is shrunk to its bare frame
    // before Create returns false.
    if (dialog) plat::getWindowRect(dialog, &size);
    size = {0, 0, size.right - size.left, size.bottom - size.top};
    plat::adjustWindowRectEx(&size, static_cast<plat::DWORD>(plat::getWindowLongPtr(hiddenWindow, plat::GWL_STYLE)),
                             0, static_cast<plat::DWORD>(plat::getWindowLongPtr(hiddenWindow, plat::GWL_EXSTYLE)));
    plat::setWindowPos(hiddenWindow, nullptr, 0, 0, size.right - size.left, size.bottom - size.top,
                       plat::SWP_NOMOVE | plat::SWP_NOZORDER);
  }
  if (!dialog) return false;
  // Set only after creation, so earlier updates are dropped. WM_INITDIALOG therefore works with
  // its own window argument and not with dialog_.
  dialog_ = dialog;
  if (hiddenWindow) {
    const auto style = static_cast<plat::DWORD>(plat::getWindowLongPtr(dialog, plat::GWL_STYLE));
    // setParent does not change these style bits itself, so popup is exchanged for child first;
    // SWP_FRAMECHANGED below makes the window apply the new style.
    plat::setWindowLongPtr(dialog, plat::GWL_STYLE, (style & ~(plat::WS_POPUP | plat::WS_CHILD)) | plat::WS_CHILD);
    plat::setParent(dialog, hiddenWindow);
    plat::setWindowPos(dialog, nullptr, 0, 0, 0, 0, plat::SWP_NOSIZE | plat::SWP_NOZORDER | plat::SWP_FRAMECHANGED);
  }
  plat::showWindow(plat::getDlgItem(dialog, kProgressBar), plat::SW_HIDE);
  plat::showWindow(plat::getDlgItem(dialog, kProgressCancel), plat::SW_HIDE);
  // A status window: shown without taking the keyboard from a dialog the
  // user may be typing into (the login runs beside the start-up).
  plat::showWindow(dialog, plat::SW_SHOWNA);
  if (hiddenWindow) plat::showWindow(hiddenWindow, plat::SW_SHOWNA);
  plat::updateWindow(dialog);
  return true;
}

void DialogProgressView::Destroy() {
  // Taking the handle out first stops new updates before the window goes, and makes a second call
  // harmless, such as the destructor's after an explicit Destroy.
  if (plat::HWND dialog = dialog_.exchange(nullptr)) plat::destroyWindow(dialog);
}

void DialogProgressView::SendToDialog(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
  // Read once, so the check and the send use the same handle even if another thread clears dialog_
  // in between.
  plat::HWND dialog = dialog_;
  if (!dialog) return;
  plat::LRESULT ignored = 0;
  // A window that does not answer in time is left as it is.
  (void)plat::sendMessageTimeout(dialog, message, wParam, lParam, kSendFlags, kSendTimeout, &ignored);
}

void DialogProgressView::SetText(int control, const std::string& text) {
  if (plat::HWND dialog = dialog_) (void)plat::setDlgItemTextTimeout(dialog, control, text, kSendFlags, kSendTimeout);
}

void DialogProgressView::Show(int control, bool show) {
  SendToDialog(kShowControl, static_cast<plat::WPARAM>(control), show ? 1 : 0);
}

// PBM_SETRANGE32 takes the low limit in wParam and the high one in lParam, so the bar runs from 0
// to range.
void DialogProgressView::SetRange(uint32_t range) {
  plat::HWND dialog = dialog_;
  if (!dialog) return;
  plat::LRESULT ignored = 0;
  (void)plat::sendMessageTimeout(plat::getDlgItem(dialog, kProgressBar), plat::PBM_SETRANGE32, 0,
                                 static_cast<plat::LPARAM>(range), kSendFlags, kSendTimeout, &ignored);
}

void DialogProgressView::SetPosition(uint32_t position) {
  plat::HWND dialog = dialog_;
  if (!dialog) return;
  plat::LRESULT ignored = 0;
  (void)plat::sendMessageTimeout(plat::getDlgItem(dialog, kProgressBar), plat::PBM_SETPOS,
                                 static_cast<plat::WPARAM>(position), 0, kSendFlags, kSendTimeout, &ignored);
}

void DialogProgressView::FitLinesToCancel(bool cancelShown) { SendToDialog(kFitLines, cancelShown ? 1 : 0, 0); }

// Works for a hidden Cancel too, since a hidden window keeps its rectangle.
void DialogProgressView::FitLines(bool cancelShown) {
  plat::HWND dialog = dialog_;
  plat::HWND cancel = plat::getDlgItem(dialog, kProgressCancel);
  if (!cancel) return;
  plat::RECT cancelRect{};
  plat::getWindowRect(cancel, &cancelRect);
  // Screen coordinates, like rect below, so the width needs no conversion and only the corner
  // does. With Cancel from 300 to 360 and a line starting at 20, the line is 276 wide beside
  // Cancel and 340 without it.
  const int right = cancelShown ? cancelRect.left - 4 : cancelRect.right;
  for (int id : {kProgressStatus1, kProgressDetail}) {
    plat::HWND line = plat::getDlgItem(dialog, id);
    plat::RECT rect{};
    if (!line || !plat::getWindowRect(line, &rect)) continue;
    plat::POINT corner{rect.left, rect.top};
    plat::screenToClient(dialog, &corner);
    plat::moveWindow(line, corner.x, corner.y, right - rect.left, rect.bottom - rect.top, 1);
  }
}

plat::INT_PTR DialogProgressView::DialogProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam,
                                             plat::LPARAM lParam) {
  if (message == plat::WM_INITDIALOG) {
    auto* self = reinterpret_cast<DialogProgressView*>(lParam);
    plat::setWindowLongPtr(dialog, plat::DWLP_USER, lParam);
    self->handCursor_ = plat::loadCursor(nullptr, plat::ResourceId(static_cast<plat::UINT>(ZEVdlg::kHandCursor)));
    if (plat::HWND home = plat::getDlgItem(dialog, kProgressHomeButton)) {
      // Has to precede the new procedure, which finds this object through the button's user data.
      plat::setWindowLongPtr(home, plat::GWLP_USERDATA, lParam);
      self->homePrevProc_ = plat::setWindowProc(home, HomeButtonProc);
      // LR_SHARED leaves the icon to the system, so nothing here destroys it.
      plat::HICON icon = plat::loadIconImage(nullptr, plat::ResourceId(static_cast<plat::UINT>(kHomeIcon)),
                                             plat::IMAGE_ICON, 0, 0, plat::LR_SHARED | plat::LR_DEFAULTSIZE);
      plat::sendMessage(home, plat::BM_SETIMAGE, plat::IMAGE_ICON, reinterpret_cast<plat::LPARAM>(icon));
    }
    return 0;  // the focus stays where it is
  }
  auto* self = reinterpret_cast<DialogProgressView*>(plat::getWindowLongPtr(dialog, plat::DWLP_USER));
  // Messages that come before WM_INITDIALOG or after WM_DESTROY find no object and get the default
  // handling.
  if (!self) return 0;
  switch (message) {
    case kShowControl:
      plat::showWindow(plat::getDlgItem(dialog, static_cast<int>(wParam)), lParam ? plat::SW_SHOW : plat::SW_HIDE);
      return 1;
    case kFitLines:
      self->FitLines(wParam != 0);
      return 1;
    case plat::WM_COMMAND: {
      // WM_COMMAND carries the control's id in the low word of wParam and the notification code in
      // the high word.
      const int id = static_cast<int>(wParam & 0xFFFF);
      const int code = static_cast<int>((wParam >> 16) & 0xFFFF);
      if ((id == kProgressCancel || id == kProgressHomeButton) && code == plat::BN_CLICKED) {
        // Runs on the dialog's thread. Without a handler the click still counts as handled.
        if (self->handler_) self->handler_(id);
        return 1;
      }
      return 0;
    }
    case plat::WM_DESTROY:
      // The children still exist when their parent gets WM_DESTROY, so the button gets its old
      // procedure back for its own last messages.
      if (plat::HWND home = plat::getDlgItem(dialog, kProgressHomeButton); home && self->homePrevProc_) {
        plat::setWindowProc(home, self->homePrevProc_);
      }
      self->homePrevProc_ = nullptr;
      plat::setWindowLongPtr(dialog, plat::DWLP_USER, 0);
      // Already null when Destroy started this; when the window goes some other way, such as with
      // its parent, this is what stops later updates. A mismatch overwrites the local dialog, so
      // it must not be used afterwards.
      self->dialog_.compare_exchange_strong(dialog, nullptr);
      return 1;
    default:
      return 0;
  }
}

plat::LRESULT DialogProgressView::HomeButtonProc(plat::HWND button, plat::UINT message, plat::WPARAM wParam,
                                                 plat::LPARAM lParam) {
  auto* self = reinterpret_cast<DialogProgressView*>(plat::getWindowLongPtr(button, plat::GWLP_USERDATA));
  if (!self || !self->homePrevProc_) return plat::defWindowProc(button, message, wParam, lParam);
  // Set again on each move, because the system's WM_SETCURSOR handling puts the class cursor back
  // before the move arrives. The message still goes on to the button's own procedure.
  if (message == plat::WM_MOUSEMOVE && self->handCursor_) plat::setCursor(self->handCursor_);
  return plat::callWindowProc(self->homePrevProc_, button, message, wParam, lParam);
}

}  // namespace shell
