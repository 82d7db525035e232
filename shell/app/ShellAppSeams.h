#pragma once
// The application's side of the seams the login and the ads define: the
// login's view of the shell (awaited files, quit, status line, the checked
// loader), the ads' view (hidden window, shell.cfg values, cookies, the ad
// callback, click-through), and the core's view of the login manager.

#include "ads/AdShell.h"
#include "ads/CookieStore.h"
#include "app/ShellApp.h"
#include "core/ShellCoreSeams.h"
#include "login/LoginShellSeam.h"

namespace shell {

// Messages of the hidden shell window beside the core's: the ad hook's
// operations that must run on the window's thread, asked from other threads.
// Clear of the core's codes and of WM_SHELL_SHOW_AD (WM_USER+16).
enum AppWindowMessage : plat::UINT {
  WM_SHELL_RESUME_ADS = 0x400 + 17,  // wParam: AdHook::Resume's argument
  WM_SHELL_BANNER_MODE = 0x400 + 18,
};

class ShellApp::LoginSeam : public LoginShellSeam {
 public:
  explicit LoginSeam(ShellApp& app) : app_(app) {}
  bool WaitForFile(std::string_view name, plat::DWORD milliseconds) override;
  bool IsQuitting() const override;
  void RequestQuit() override;
  void PostLoggedIn() override;
  void SetAuthenticating(bool authenticating) override;
  bool DownloadsDone() const override;
  void SetStatus(const std::string& line1, const std::string& line2) override;
  plat::HWND MainWindow() const override;
  AuthModuleLoader ModuleLoader() const override;

 private:
  ShellApp& app_;
};

class ShellApp::AdShellSeam : public ads::AdShell {
 public:
  explicit AdShellSeam(ShellApp& app) : app_(app) {}
  plat::HWND HiddenWindow() override;
  std::string UserAgent() override;
  ads::AdShellConfig Config() override;
  ads::CookieStore& Cookies() override { return cookies_; }
  int OfferSponsorAd(const std::string& file, const std::string& link, const std::string& third) override;
  void OpenAdLink(const std::string& link) override;

 private:
  ShellApp& app_;
  ads::CookieStore cookies_;
};

// The login manager as the core drives it.
class LoginManagerLink : public LoginManagerSeam {
 public:
  explicit LoginManagerLink(ZEVloginMgr& login) : login_(login) {}
  void AddDirServer(const zevauth::ServerAddress& server) override { login_.AddDirServer(server); }
  void Stop(plat::DWORD milliseconds) override { login_.Stop(milliseconds); }

 private:
  ZEVloginMgr& login_;
};

}  // namespace shell
