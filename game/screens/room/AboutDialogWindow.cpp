// The About dialog's window (template 102): its procedure forwards to
// AboutDialog.

#include "game/screens/room/AboutDialog.h"
#include "game/screens/room/GameDialogWindow.h"
#include "plat/messages.h"
#include "plat/window.h"

namespace {

class AboutDialogWindow : public AboutDialogView, public GameDialogWindow {
 public:
  plat::HWND Window() const override { return Dialog(); }
  void SetItemText(int32_t item, const char* text) override { GameDialogWindow::SetItemText(item, text); }
  void Destroy() override { DestroyWindow(); }
  bool HasKeyboard() const override { return HoldsFocus(); }
  // Shown without taking the keyboard: the player goes on using the panel's
  // keys, and a click on the dialog gives it the keys.
  bool Make(plat::HWND parent) {
    if (!Create(102, parent)) return false;
    plat::showWindow(Dialog(), plat::SW_SHOWNA);
    return true;
  }

 private:
  plat::INT_PTR OnMessage(plat::UINT message, plat::WPARAM wParam, plat::LPARAM) override {
    switch (message) {
      case plat::WM_INITDIALOG:
        AboutDialog::OnInitDialog(*this);
        return 0;
      case plat::WM_CHAR:
        AboutDialog::OnChar(static_cast<int32_t>(wParam & 0xFF));
        return 0;
      case plat::WM_COMMAND:
        AboutDialog::OnCommand(plat::loWord(wParam));
        return 0;
      case plat::WM_CLOSE:
        AboutDialog::OnClose();
        return 1;  // destroyed: nothing is left for the default handling
      case plat::WM_DESTROY:
        AboutDialog::OnDestroy();
        return 0;
      default:
        return 0;
    }
  }
};

}  // namespace

std::unique_ptr<AboutDialogView> MakeAboutDialogWindow(plat::HWND parent) {
  auto window = std::make_unique<AboutDialogWindow>();
  if (!window->Make(parent)) return nullptr;
  return window;
}
