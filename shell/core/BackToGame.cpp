#include "core/BackToGame.h"

#include "core/ShellCore.h"
#include "plat/keys.h"
#include "plat/messages.h"
#include "plat/queue.h"
#include "plat/window.h"

namespace shell {
namespace {

constexpr size_t kMaxButtonText = 255;

}  // namespace

BackToGame::BackToGame(plat::HWND owner) : ZEVdlg(kDialogId, 0, 0, owner) {}

std::string BackToGame::ButtonText(const std::string& buttonText, const std::string& gameName) {
  std::string text = buttonText + " " + gameName + " ...";
  if (text.size() > kMaxButtonText) text.resize(kMaxButtonText);
  return text;
}

bool BackToGame::Show(const std::string& gameName) {
  if (!Create()) return false;
  const std::string own = plat::getDlgItemText(Window(), plat::IDOK);
  plat::setDlgItemText(Window(), plat::IDOK, ButtonText(own, gameName));
  return true;
}

BackToGame::~BackToGame() {
  if (Window()) End(plat::IDCANCEL);
}

plat::INT_PTR BackToGame::OnCommand(plat::WPARAM wParam, plat::LPARAM) {
  if ((wParam & 0xFFFF) == static_cast<plat::WPARAM>(plat::IDOK)) ShellBringToFront();
  return 0;
}

plat::INT_PTR BackToGame::OnInitDialog(plat::WPARAM wParam, plat::LPARAM lParam) {
  plat::setWindowPos(Handle(), plat::hwndTopmost(), 0, 0, 0, 0, plat::SWP_NOMOVE | plat::SWP_NOSIZE);
  if (plat::HWND button = plat::getDlgItem(Handle(), plat::IDOK)) {
    plat::setWindowLongPtr(button, plat::GWLP_USERDATA, reinterpret_cast<plat::LONG_PTR>(this));
    buttonPrevProc_ = Subclass(button, ButtonProc);
  }
  return ZEVdlg::OnInitDialog(wParam, lParam);
}

plat::LRESULT BackToGame::ButtonProc(plat::HWND button, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
  auto* self = reinterpret_cast<BackToGame*>(plat::getWindowLongPtr(button, plat::GWLP_USERDATA));
  if (!self || !self->buttonPrevProc_) return plat::defWindowProc(button, message, wParam, lParam);
  const plat::WNDPROC previous = self->buttonPrevProc_;
  if (message == plat::WM_KEYDOWN && wParam == plat::VK_RETURN) {
    // The shell's main loop hands keys to the focused control, not to the
    // dialog, so Enter is the button's to turn into the command. The
    // command brings the main window back, which ends this window and frees
    // this object: nothing of either is touched after it.
    plat::sendMessage(plat::getParent(button), plat::WM_COMMAND, plat::IDOK, 0);
    if (!plat::isWindow(button)) return 0;
  }
  return plat::callWindowProc(previous, button, message, wParam, lParam);
}

}  // namespace shell
