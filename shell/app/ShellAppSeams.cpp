#include "app/ShellAppSeams.h"

#include "ads/AdLinkThread.h"
#include "core/ShellManifest.h"
#include "plat/queue.h"
#include "plat/thread.h"
#include "plat/window.h"

namespace shell {

bool ShellApp::LoginSeam::WaitForFile(std::string_view name, plat::DWORD milliseconds) {
  return app_.Core().WaitForFile(std::string(name), milliseconds);
}
bool ShellApp::LoginSeam::IsQuitting() const { return ::shell::IsQuitting(); }
// The login thread asks the hidden window's thread to quit and goes on to
// its end: quitting closes the hidden window there, and that stops the login
// thread and waits for it, so a quit sent from here would hold both threads
// until the stop gave up and left the login thread running detached.
void ShellApp::LoginSeam::RequestQuit() {
  plat::HWND hidden = app_.Core().Window();
  if (hidden && plat::getWindowThreadId(hidden) != plat::currentThreadId() &&
      plat::postMessage(hidden, WM_SHELL_QUIT, 0, 0))
    return;
  ::shell::RequestQuit();
}
void ShellApp::LoginSeam::PostLoggedIn() {
  if (plat::HWND hidden = app_.Core().Window()) (void)plat::postMessage(hidden, WM_SHELL_LOGGED_IN, 0, 0);
}
void ShellApp::LoginSeam::SetAuthenticating(bool authenticating) { app_.updater_.SetAuthenticating(authenticating); }
bool ShellApp::LoginSeam::DownloadsDone() const { return app_.downloadsDone_; }
void ShellApp::LoginSeam::SetStatus(const std::string& line1, const std::string& line2) {
  app_.updater_.SetStatus(line1, line2);
}
plat::HWND ShellApp::LoginSeam::MainWindow() const { return app_.mainWindow_; }
AuthModuleLoader ShellApp::LoginSeam::ModuleLoader() const {
  // ZEVauth is loaded only from the shell folder and as the manifest lists it.
  return [](std::string_view name, std::string* why) { return LoadVerifiedModule(name, why); };
}

plat::HWND ShellApp::AdShellSeam::HiddenWindow() { return app_.Core().Window(); }
std::string ShellApp::AdShellSeam::UserAgent() { return ShellCore::WindowTitle(); }
ads::AdShellConfig ShellApp::AdShellSeam::Config() {
  ads::AdShellConfig config;
  config.adServer = ShellGetAdServer();
  config.bannerTags = ShellGetBannerTags();
  config.sponsorTags = ShellGetSponsorTags();
  config.bannerFrequency = ShellGetBannerFrequency();
  return config;
}
int ShellApp::AdShellSeam::OfferSponsorAd(const std::string& file, const std::string& link, const std::string& third) {
  return app_.OfferSponsorAd(file, link, third);
}
void ShellApp::AdShellSeam::OpenAdLink(const std::string& link) {
  // The browser must be seen: a full-screen shell gets out of its way.
  if (plat::HWND main = app_.mainWindow_; main && ShellIsFullScreen()) plat::showWindow(main, plat::SW_MINIMIZE);
  (void)ads::StartAdLinkThread(*this, link);
}

}  // namespace shell
