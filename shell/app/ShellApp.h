#pragma once
// ShellApp: the shell's one application object. It owns everything that
// lives as long as the program: the HTML control and its three hooks
// ("GameHook", "ButtonHook", "AdHook"), the updater, the login manager, the
// main window and its movie binding, the shell core with its hidden window,
// and the flags and events through which the shell's threads meet.
//
//   Startup   the start-up sequence (ShellApp.cpp), on the main thread
//   Run       the main loop until a quit is requested
//   Shutdown  the shutdown, opening the sponsor or default end page
//
// The rendezvous: the game sign-in thread (ShellAppGameLogin.cpp) and the
// downloads each end with a flag under the lock; whichever ends last starts
// the ads thread, which resumes the ads and has the main window shown
// (ShellAppShowMain.cpp), which then enables the display.
//
// Threads: the main thread owns every window; the sign-in, ads, show-main
// and shutting-down dialog threads are plain threads joined by the
// destructor. The ad manager's worker calls OfferSponsorAd and SetSponsor.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "ads/AdShell.h"
#include "app/ButtonHook.h"
#include "app/DisplayModeKeeper.h"
#include "app/GameFrameHook.h"
#include "app/GameMember.h"
#include "app/ShellAutomation.h"
#include "app/ShellDialogs.h"
#include "app/VimboLibrary.h"
#include "app/ZEVshellHTMLDisplay.h"
#include "core/DownloadProgressWindow.h"
#include "core/ShellCore.h"
#include "core/Updater.h"
#include "login/LoginShellSeam.h"
#include "login/ZEVloginMgr.h"
#include "plat/sync.h"

namespace shell {

namespace ads {
class AdHook;
}

class ShellApp : public ShellApplicationSeam {
 public:
  // What tests and the benchmark change; the defaults are the program's.
  struct Options {
    // The dialogs (default: AutomatedDialogs over the automation script).
    std::unique_ptr<ShellDialogs> dialogs;
    GameFrameHook::Services game;
    VimboLibrary::Loader movieLoader;
    // The fixed pauses: after the game sign-in, after the movies, and the
    // wait for the sponsor before "Downloading Sponsor Ad ..." is shown.
    plat::DWORD gameLoginPauseMs = 2000;
    plat::DWORD afterMoviesPauseMs = 2000;
    plat::DWORD sponsorWaitMs = 2000;
  };

  ShellApp();
  explicit ShellApp(Options options);
  ~ShellApp() override;
  ShellApp(const ShellApp&) = delete;
  ShellApp& operator=(const ShellApp&) = delete;

  // The process's application object (null when none).
  static ShellApp* Current();

  // 0: the main window was shown; -1: no configuration URL; -2: quitting, or
  // a step failed after the URL was known. Runs once; a later call changes
  // nothing and returns the first call's result.
  int Startup(plat::HINSTANCE instance, const std::string& commandLine);
  int Run();
  void Shutdown();

  // The rendezvous of the game sign-in and the downloads.
  void OnGameLoggedIn();
  void OnDownloadsDone() override;
  // The ad manager's offers and the sponsor (the ad manager's worker).
  int OfferSponsorAd(const std::string& file, const std::string& link, const std::string& third);
  void SetSponsor(const std::string& movie, const std::string& endPage);

  // ShellApplicationSeam.
  void StartGameLoginThread() override;
  void StartShowMainThread() override;
  void EnableDisplay() override;
  void StopServices() override;
  void BringToFront() override;
  bool KeysGoToTheGame(plat::HWND window) override;
  void ReportFileError(const std::string& name, const std::string& reason) override;

  // Main window and display mode (ShellAppMainWindow.cpp).
  bool CreateMainWindow();
  void FitDisplay();
  bool SetDisplayMode();
  void RestoreDisplayMode();
  void ReapplyDisplayMode();

  // The exports.
  int EditProfile();
  void ChangePassword();

  // What tests and the exports look at.
  ShellCore& Core() { return *core_; }
  Updater& GetUpdater() { return updater_; }
  ZEVloginMgr* LoginManager() { return loginMgr_.get(); }
  ZEVshellHTMLDisplay& Display() { return *display_; }
  GameFrameHook& GameHook() { return gameFrameHook_; }
  ButtonHook& Buttons() { return buttonHook_; }
  ads::AdHook* Ads() { return adHook_.get(); }
  ShellDialogs& Dialogs() { return *options_.dialogs; }
  plat::HWND MainWindow() const { return mainWindow_; }
  bool GameLoggedIn() const { return gameLoggedIn_; }
  bool DownloadsDone() const { return downloadsDone_; }
  bool MainShown() const { return mainShown_; }
  bool DisplayEnabled() const { return displayEnabled_; }
  bool IsActive() const { return active_; }
  bool DisplayModeChanged() const { return displayMode_.Changed(); }
  int AdsThreadStarts() const { return adsThreadStarts_; }
  plat::HANDLE AbortEvent() const { return abort_; }
  std::string SponsorMovie() const;

 private:
  int RunStartup(plat::HINSTANCE instance, const std::string& commandLine);
  friend class ShellAppTestAccess;
  class LoginSeam;
  class AdShellSeam;

  void StartAdsThread();
  void AdsThread();
  void GameLoginThread();
  void ShowMainThread();
  void PlaySplashAndSponsor();
  void ShutdownDialogThread();
  void PlayMovie(const std::string& path);
  bool WaitForSponsor();

  static plat::LRESULT MainWndProc(plat::HWND, plat::UINT, plat::WPARAM, plat::LPARAM);
  plat::LRESULT HandleMainMessage(plat::HWND, plat::UINT, plat::WPARAM, plat::LPARAM);
  void ForwardToGame(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
  static plat::LRESULT DisplayKeysProc(plat::HWND, plat::UINT, plat::WPARAM, plat::LPARAM);
  void PassDisplayKeysToMainWindow();
  void OnMinimized(bool minimized);
  void CheckForeground();
  void PaintMainWindow(plat::HWND window);
  static plat::LRESULT HiddenWndProc(plat::HWND, plat::UINT, plat::WPARAM, plat::LPARAM);
  void SubclassHiddenWindow();
  void StartThread(plat::HANDLE& slot, void (ShellApp::*body)());

  Options options_;
  std::shared_ptr<ShellAutomation> automation_;
  std::unique_ptr<ShellCore> core_;
  std::unique_ptr<ZEVshellHTMLDisplay> display_;
  GameFrameHook gameFrameHook_;
  ButtonHook buttonHook_;
  // Dialog 101, the start-up status window, inside the hidden shell window.
  Updater updater_{std::make_unique<DialogProgressView>()};
  std::unique_ptr<LoginSeam> loginSeam_;
  std::unique_ptr<ZEVloginMgr> loginMgr_;
  std::unique_ptr<LoginMemberSource> member_;
  std::unique_ptr<AdShellSeam> adShell_;
  std::unique_ptr<ads::AdHook> adHook_;
  std::unique_ptr<VimboLibrary> vimbo_;
  DisplayModeKeeper displayMode_;

  std::atomic<plat::HWND> mainWindow_{nullptr};
  plat::HWND urlEdit_ = nullptr;
  plat::WNDPROC hiddenWindowProc_ = nullptr;
  std::string programName_, iniPath_, compressedProgramName_;

  mutable std::mutex lock_;  // gameLoggedIn and downloadsDone, and the sponsor texts
  std::atomic<bool> gameLoggedIn_{false};
  std::atomic<bool> downloadsDone_{false};
  bool downloadsQueued_ = false;
  std::atomic<bool> mainShown_{false};
  std::atomic<bool> active_{true};
  std::atomic<bool> startupDone_{false};
  std::atomic<bool> startupEntered_{false};
  std::atomic<int> startupResult_{-2};
  std::atomic<bool> displayEnabled_{false};
  std::atomic<bool> mainClosing_{false};  // the main window's close was accepted
  std::atomic<bool> sponsorPending_{true};
  std::atomic<bool> started_{false};
  std::atomic<bool> shutDown_{false};
  int inactiveTicks_ = 0;
  int inactiveLimit_ = 20;
  std::atomic<int> adsThreadStarts_{0};

  plat::HANDLE sponsorReady_;
  // Manual-reset: the sign-in and the movie thread may both wait on it, and
  // each must see the quit (an auto-reset event would release only one).
  plat::HANDLE abort_;
  plat::HANDLE downloadsDoneEvent_;

  std::string sponsorMovie_;
  std::string sponsorEndPage_;
  std::atomic<bool> sponsorPlayed_{false};
  std::atomic<bool> showSponsorBanner_{false};
  std::atomic<bool> splashPlaying_{false};
  std::atomic<bool> sponsorPlaying_{false};

  plat::HANDLE adsThread_ = nullptr;
  plat::HANDLE gameLoginThread_ = nullptr;
  plat::HANDLE showMainThread_ = nullptr;
  plat::HANDLE shutdownDialogThread_ = nullptr;
};

}  // namespace shell
