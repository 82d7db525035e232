/*
 * Ties a dialog window to its C++ object: WM_INITDIALOG brings the object's pointer in lParam,
 * DialogProc keeps it in the window's DWLP_USER and hands later messages to Dispatch, which calls
 * the virtual handlers. Both kinds of run set handle_, while window_ is set by Create alone.
 * WM_DESTROY first unhooks the link picture, then clears the stored pointer and the handles.
 */
#include "core/ZEVdlg.h"

#include "core/BrowserLinks.h"
#include "core/ShellDialogBox.h"
#include "plat/controls.h"
#include "plat/messages.h"
#include "plat/queue.h"

namespace shell {

ZEVdlg::ZEVdlg(int dialogId, int linkControl, int helpControl, plat::HWND owner)
    : dialogId_(dialogId), linkControl_(linkControl), helpControl_(helpControl), owner_(owner) {}

// The derived part is already destroyed here, so End and the handlers its WM_DESTROY reaches run
// in their ZEVdlg versions, not in an override.
ZEVdlg::~ZEVdlg() {
  if (window_) End(plat::IDCANCEL);
}

plat::INT_PTR ZEVdlg::DoModal() {
  return ShellDialogBox(dialogId_, owner_, DialogProc, reinterpret_cast<plat::LPARAM>(this));
}

bool ZEVdlg::Create() {
  if (window_ && plat::isWindow(window_)) return true;
  window_ = CreateShellDialog(dialogId_, owner_, DialogProc, reinterpret_cast<plat::LPARAM>(this));
  return window_ != nullptr;
}

void ZEVdlg::End(plat::INT_PTR result) {
  plat::HWND window = window_;
  // Cleared before the window is destroyed, so a second End from a handler during WM_DESTROY finds
  // nothing to destroy again.
  window_ = nullptr;
  result_ = result;
  if (window) plat::destroyWindow(window);
}

bool ZEVdlg::PumpMessages() {
  if (!window_ || !plat::isWindow(window_)) return false;
  plat::MSG msg;
  while (plat::peekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE)) {
    if (msg.message == plat::WM_QUIT) {
      // The thread is asked to end: leave the quit for its own loop.
      plat::postQuitMessage(static_cast<int>(msg.wParam));
      return false;
    }
    // The window may have gone while an earlier message was handled.
    if (window_ && plat::isDialogMessage(window_, &msg)) continue;
    plat::translateMessage(&msg);
    plat::dispatchMessage(&msg);
  }
  // A dialog ended during this pass still gives true; the next call finds no window and gives
  // false.
  return true;
}

plat::INT_PTR ZEVdlg::Dispatch(plat::HWND, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
  switch (message) {
    case plat::WM_DESTROY:
      return OnDestroy();
    case plat::WM_NOTIFY:
      return OnNotify(wParam, lParam);
    case plat::WM_INITDIALOG:
      return OnInitDialog(wParam, lParam);
    case plat::WM_COMMAND:
      return OnCommand(wParam, lParam);
    default:
      return 0;
  }
}

plat::INT_PTR ZEVdlg::OnCommand(plat::WPARAM wParam, plat::LPARAM) {
  // The low word is the control's id, the high word its notification code: 0x00010002 gives id 2
  // and code 1.
  const int id = static_cast<int>(wParam & 0xFFFF);
  const int code = static_cast<int>((wParam >> 16) & 0xFFFF);
  if (id == plat::IDOK || id == plat::IDCANCEL) {
    // A modeless run has window_ set and is destroyed through End; a modal one needs endDialog to
    // make DoModal return.
    if (window_) {
      End(id);
    } else {
      plat::endDialog(handle_, id);
    }
    return 1;
  }
  if (linkControl_ != 0 && id == linkControl_ && code == 0) {
    OpenHomePage(handle_);
  } else if (helpControl_ != 0 && id == helpControl_) {
    OpenHelpPage(handle_);
  }
  return 0;
}

plat::INT_PTR ZEVdlg::OnDestroy() {
  if (linkWindow_ && linkPrevProc_) plat::setWindowProc(linkWindow_, linkPrevProc_);
  linkWindow_ = nullptr;
  linkPrevProc_ = nullptr;
  return 1;
}

plat::INT_PTR ZEVdlg::OnInitDialog(plat::WPARAM, plat::LPARAM) {
  if (linkControl_ == 0) return 1;
  plat::HWND link = plat::getDlgItem(handle_, linkControl_);
  if (!link) return 1;
  // Without SS_NOTIFY a static control sends its parent no click messages.
  plat::setWindowLongPtr(link, plat::GWL_STYLE, plat::getWindowLongPtr(link, plat::GWL_STYLE) | plat::SS_NOTIFY);
  // LinkProc finds the object through this value, so it is stored before the procedure is
  // replaced.
  plat::setWindowLongPtr(link, plat::GWLP_USERDATA, reinterpret_cast<plat::LONG_PTR>(this));
  linkWindow_ = link;
  linkPrevProc_ = Subclass(link, LinkProc);
  return 1;
}

plat::INT_PTR ZEVdlg::OnLinkMouseMove() {
  if (!handCursor_) handCursor_ = plat::loadCursor(nullptr, plat::ResourceId(static_cast<plat::UINT>(kHandCursor)));
  if (handCursor_) plat::setCursor(handCursor_);
  return 1;
}

plat::INT_PTR ZEVdlg::OnNotify(plat::WPARAM, plat::LPARAM) { return 0; }

plat::WNDPROC ZEVdlg::Subclass(plat::HWND control, plat::WNDPROC proc) { return plat::setWindowProc(control, proc); }

plat::INT_PTR ZEVdlg::DialogProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
  ZEVdlg* self = nullptr;
  if (message == plat::WM_INITDIALOG) {
    self = reinterpret_cast<ZEVdlg*>(lParam);
    plat::setWindowLongPtr(dialog, plat::DWLP_USER, lParam);
    if (self) self->handle_ = dialog;
  } else {
    self = reinterpret_cast<ZEVdlg*>(plat::getWindowLongPtr(dialog, plat::DWLP_USER));
  }
  // Messages sent before WM_INITDIALOG, such as WM_SETFONT, find no object yet and count as not
  // handled.
  if (!self) return 0;
  const plat::INT_PTR handled = self->Dispatch(dialog, message, wParam, lParam);
  if (message == plat::WM_DESTROY) {
    // Nothing after the window's end reaches the object, which may be gone
    // by then.
    plat::setWindowLongPtr(dialog, plat::DWLP_USER, 0);
    if (self->handle_ == dialog) self->handle_ = nullptr;
    if (self->window_ == dialog) self->window_ = nullptr;
  }
  return handled;
}

plat::LRESULT ZEVdlg::LinkProc(plat::HWND control, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
  auto* self = reinterpret_cast<ZEVdlg*>(plat::getWindowLongPtr(control, plat::GWLP_USERDATA));
  if (!self || !self->linkPrevProc_) return plat::defWindowProc(control, message, wParam, lParam);
  // Mouse moves end here, so the previous procedure does not see them; other messages are passed
  // on to it.
  if (message == plat::WM_MOUSEMOVE) return self->OnLinkMouseMove();
  return plat::callWindowProc(self->linkPrevProc_, control, message, wParam, lParam);
}

}  // namespace shell
