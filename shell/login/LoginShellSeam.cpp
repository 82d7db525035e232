#include "login/LoginShellSeam.h"

#include "plat/input.h"

namespace shell {

// Asks the virtual IsQuitting, so a subclass that overrides just that one also makes this wait
// fail once it quits.
bool LoginShellSeam::WaitForFile(std::string_view, plat::DWORD) { return !IsQuitting(); }
bool LoginShellSeam::IsQuitting() const { return false; }
void LoginShellSeam::RequestQuit() {}
void LoginShellSeam::PostLoggedIn() {}
void LoginShellSeam::SetAuthenticating(bool) {}
bool LoginShellSeam::DownloadsDone() const { return false; }
void LoginShellSeam::SetStatus(const std::string&, const std::string&) {}
plat::HWND LoginShellSeam::MainWindow() const { return nullptr; }
AuthModuleLoader LoginShellSeam::ModuleLoader() const { return {}; }

bool LoginShellSeam::IsCapsLockOn() const {
  constexpr plat::UINT kCapsLockKey = 0x14;
  return (plat::getKeyState(kCapsLockKey) & 1) != 0;  // the toggle bit
}

}  // namespace shell
