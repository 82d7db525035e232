#include "app/ShellApp.h"

#include <cctype>
#include <cstdio>

#include "ads/AdHook.h"
#include "ads/AdMessages.h"
#include "app/AutomatedAnswers.h"
#include "app/AutomatedDialogs.h"
#include "app/WindowDialogs.h"
#include "app/ShellAppSeams.h"
#include "app/ShellCallbacks.h"
#include "app/StartupMilestones.h"
#include "core/ShellMessageBox.h"
#include "core/ShellSelfUpdate.h"
#include "core/ShellStartup.h"
#include "core/ShellStrings.h"
#include "core/ShellVersion.h"
#include "html/HTTPRequestMgr.h"
#include "login/ProfileFields.h"
#include "plat/path.h"
#include "plat/queue.h"
#include "plat/thread.h"
#include "plat/window.h"

namespace shell {
namespace {

std::atomic<ShellApp*> current{nullptr};

// Threads of the application get this long to end when it goes; one that
// does not is left running (and whatever it uses is left alive).
constexpr plat::DWORD kThreadJoinMs = 15000;

bool ContainsNoCase(const std::string& text, const std::string& part) {
  std::string lower = text;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.find(part) != std::string::npos;
}

}  // namespace

ShellApp::ShellApp() : ShellApp(Options{}) {}

ShellApp::ShellApp(Options options)
    : options_(std::move(options)),
      automation_(std::make_shared<ShellAutomation>(ShellAutomation::ScriptFromEnvironment())),
      gameFrameHook_(options_.game),
      sponsorReady_(plat::createEvent(false, false)),
      abort_(plat::createEvent(true, false)),
      downloadsDoneEvent_(plat::createEvent(false, false)) {
  // A script of answers (tests, the benchmark) keeps the dialogs windowless;
  // otherwise they are windows, and the member answers them.
  if (!options_.dialogs) {
    auto windowless = std::make_unique<AutomatedDialogs>(*automation_);
    if (automation_->Enabled()) {
      options_.dialogs = std::move(windowless);
    } else {
      options_.dialogs = std::make_unique<WindowDialogs>(std::move(windowless));
    }
  }
  automation_->QueueMessageBoxAnswers();
  if (automation_->Enabled()) {
    // What the core shows by itself is answered from the script as well.
    AnswerMessageBoxesFromScript(automation_);
    updater_.SetErrorViewFactory(
        [automation = automation_] { return std::make_unique<AutomatedDownloadErrorView>(automation); });
  }
  loginSeam_ = std::make_unique<LoginSeam>(*this);
  adShell_ = std::make_unique<AdShellSeam>(*this);
  ShellCore::Seams seams;
  seams.application = this;
  seams.makeLoginManager = [this]() -> std::unique_ptr<LoginManagerSeam> {
    loginMgr_ = std::make_unique<ZEVloginMgr>(*loginSeam_, options_.dialogs->Host(), nullptr);
    member_ = std::make_unique<LoginMemberSource>(*loginMgr_);
    SetGameMember(member_.get());
    return std::make_unique<LoginManagerLink>(*loginMgr_);
  };
  core_ = std::make_unique<ShellCore>(std::move(seams));
  display_ = std::make_unique<ZEVshellHTMLDisplay>();
  display_->RegisterHook(GameFrameHook::kHookName, &gameFrameHook_);
  display_->RegisterHook(ButtonHook::kHookName, &buttonHook_);
  ShellApp* expected = nullptr;
  current.compare_exchange_strong(expected, this);
}

ShellApp::~ShellApp() {
  if (core_) core_->RequestQuit();
  plat::setEvent(abort_);
  // The movie thread may be inside a play: it ends before the threads are joined.
  if (vimbo_) vimbo_->Close();
  options_.dialogs->EndShutdownNotice();
  bool abandoned = false;
  for (plat::HANDLE* thread : {&showMainThread_, &adsThread_, &gameLoginThread_, &shutdownDialogThread_}) {
    if (!*thread) continue;
    if (!plat::joinOrAbandonThread(*thread, kThreadJoinMs, "ZEVshell thread")) abandoned = true;
    plat::closeHandle(*thread);
    *thread = nullptr;
  }
  // A main window still standing must not reach this object once it is gone.
  if (plat::HWND window = mainWindow_) {
    plat::setWindowLongPtr(window, plat::GWLP_USERDATA, 0);
    (void)plat::destroyWindow(window);
    mainWindow_ = nullptr;
  }
  displayMode_.Restore();
  display_.reset();
  vimbo_.reset();
  if (loginMgr_) loginMgr_->Stop(1000);
  core_.reset();
  SetGameMember(nullptr);
  if (abandoned) {
    // A thread still running may use the login manager and its member.
    (void)loginMgr_.release();
    (void)member_.release();
  }
  loginMgr_.reset();
  member_.reset();
  plat::closeHandle(sponsorReady_);
  plat::closeHandle(abort_);
  plat::closeHandle(downloadsDoneEvent_);
  ShellApp* expected = this;
  current.compare_exchange_strong(expected, nullptr);
}

ShellApp* ShellApp::Current() { return current.load(); }

void ShellApp::StartThread(plat::HANDLE& slot, void (ShellApp::*body)()) {
  if (slot) {
    // One of each at a time: a thread that ended leaves its slot to the next.
    if (!plat::threadHasEnded(slot)) return;
    plat::closeHandle(slot);
    slot = nullptr;
  }
  plat::StartedThread thread = plat::startThread([this, body]() -> plat::DWORD {
    (this->*body)();
    return 0;
  });
  slot = thread.handle;
}

int ShellApp::Startup(plat::HINSTANCE instance, const std::string& commandLine) {
  // The start-up runs once in a process: a second call (a host calling the
  // export on a running shell) would make the core, the updater and the main
  // window again under the running ones. It gets the first call's result,
  // -2 while that call is still under way.
  if (startupEntered_.exchange(true)) return startupResult_;
  const int result = RunStartup(instance, commandLine);
  startupResult_ = result;
  return result;
}

int ShellApp::RunStartup(plat::HINSTANCE instance, const std::string& commandLine) {
  StartMilestoneClock();
  // 1. The program's names.
  const std::string programPath = plat::programPath();
  const size_t cut = programPath.find_last_of("\\/");
  programName_ = cut == std::string::npos ? programPath : programPath.substr(cut + 1);
  iniPath_ = plat::programFolder() + "ZEVShell.ini";
  compressedProgramName_ = CompressedProgramName(programName_);

  // 2-3. The configuration URL, then the core.
  std::string configURL;
  if (!ReadConfigURL(commandLine, configURL)) return -1;
  if (!core_->Init(instance, configURL)) return -2;
  SubclassHiddenWindow();
  LogMilestone("The shell starts.");

  // 4-9. Updater, shell.cfg, files.lst, self-update.
  int error = 0;
  if (!updater_.Init(error)) return -2;
  updater_.SetStatus(LoadShellString(131), " ");
  if (!LoadShellConfig(*core_, updater_)) return -2;
  TheProfileFields().SetRequired(ShellGetReqFields());
  updater_.SetUpdateBase(ShellGetUpdateBase());
  if (!LoadFileList(*core_, updater_, downloadsQueued_)) return -2;
  if (!CheckShellUpdate(*core_, updater_, programPath, GetShellVersion())) return -2;

  // 10-11. The ads and the main window.
  started_ = true;
  adHook_ = std::make_unique<ads::AdHook>(*adShell_);
  display_->RegisterHook(ads::AdHook::kHookName, adHook_.get());
  if (!CreateMainWindow()) {
    const std::string text = LoadShellString(182);
    ShellMessageBox(plat::MB_OK, kMessageError, "%s", text.c_str());
    RequestQuit();
    return -2;
  }

  // 12. The downloads.
  if (downloadsQueued_) {
    updater_.StartDownloads();
  } else {
    OnDownloadsDone();
    updater_.RefreshStatus();
  }

  // 13-14. The login.
  if (loginMgr_) {
    loginMgr_->SetCommunity("ZEV");
    loginMgr_->StartLoginThread();
  }

  // 15-17. The HTML control over the main window, disabled until the display is enabled.
  plat::RECT client{};
  plat::getClientRect(mainWindow_, &client);
  display_->Show(false);
  if (display_->Create(mainWindow_, 0, 0, client.right, client.bottom, false)) {
    display_->Show(false);
    plat::enableWindow(display_->GetHwnd(), false);
    PassDisplayKeysToMainWindow();
  }
  display_->Navigate(ShellGetDisplayURL().c_str());
  if (urlEdit_) plat::setWindowText(urlEdit_, ShellGetDisplayURL());
  FitDisplay();

  // 18-19. Until the main window is shown.
  while (!IsQuitting() && !startupDone_) {
    core_->PumpMessages();
    plat::sleepMilliseconds(20);
  }
  return IsQuitting() ? -2 : 0;
}

int ShellApp::Run() {
  LogMilestone("The main loop runs.");
  core_->Run();
  return 0;
}

void ShellApp::Shutdown() {
  if (shutDown_.exchange(true)) return;
  RequestQuit();
  LogMilestone("The shell shuts down.");
  display_->Clear();
  display_->DestroyWindow();
  adHook_.reset();
  html::HTTPRequestMgr::Global().PurgeWebCache();
  options_.dialogs->EndShutdownNotice();
  // The display mode is the desktop's again before a browser opens.
  displayMode_.Restore();
  if (!started_) return;
  std::string endPage;
  {
    std::lock_guard guard(lock_);
    if (!sponsorEndPage_.empty() && sponsorEndPage_.compare(0, 7, "http://") == 0 && sponsorPlayed_)
      endPage = sponsorEndPage_;
  }
  if (endPage.empty()) endPage = ShellGetDefaultEndPage();
  if (!endPage.empty()) display_->OpenURL(endPage, true);
}

void ShellApp::ReportFileError(const std::string& name, const std::string& reason) {
  if (IsQuitting()) return;
  char text[512];
  std::snprintf(text, sizeof text, LoadShellString(130).c_str(), name.c_str(), reason.c_str());
  ShellMessageBox(plat::MB_OK, kMessageError, "%s", text);
  RequestQuit();
}

void ShellApp::OnGameLoggedIn() {
  std::lock_guard guard(lock_);
  gameLoggedIn_ = true;
  LogMilestone("Signed in to the game.");
  if (downloadsDone_) StartAdsThread();
}

void ShellApp::OnDownloadsDone() {
  std::lock_guard guard(lock_);
  if (downloadsDone_) return;
  downloadsDone_ = true;
  plat::setEvent(downloadsDoneEvent_);
  LogMilestone("The required downloads are done.");
  if (gameLoggedIn_) StartAdsThread();
}

void ShellApp::StartAdsThread() {
  ++adsThreadStarts_;
  StartThread(adsThread_, &ShellApp::AdsThread);
}

void ShellApp::AdsThread() {
  if (IsQuitting()) return;
  if (plat::HWND hidden = core_->Window()) {
    (void)plat::postMessage(hidden, WM_SHELL_RESUME_ADS, 1, 0);
    // Posted, not sent: nothing is waited for, and a main thread busy for a
    // while still shows the window when it gets to the message.
    (void)plat::postMessage(hidden, WM_SHELL_SHOW_MAIN, 0, 0);
  }
}

void ShellApp::StartGameLoginThread() { StartThread(gameLoginThread_, &ShellApp::GameLoginThread); }
void ShellApp::StartShowMainThread() { StartThread(showMainThread_, &ShellApp::ShowMainThread); }

int ShellApp::OfferSponsorAd(const std::string& file, const std::string& link, const std::string& third) {
  const bool isMovie = ContainsNoCase(file, ".swf");
  // Without movies no sponsor movie is awaited, yet the ads must still turn
  // to the banners: the first item fetched ends the sponsor's turn.
  if (!ShellUseMovies() && sponsorPending_.exchange(false)) SetSponsor("", "");
  if (!sponsorPending_) {
    if (isMovie) return 1;
    if (adHook_ && !file.empty()) adHook_->QueueAd(file, link, third);
    return 0;
  }
  sponsorPending_ = false;
  if (isMovie) {
    SetSponsor(file, link);
  } else {
    SetSponsor("", "");
  }
  return 0;
}

void ShellApp::SetSponsor(const std::string& movie, const std::string& endPage) {
  // The banner rotation starts on the hidden window's thread, where the ad
  // hook lives; posted before sponsorReady, so it comes before any resume
  // the movie thread posts after it.
  if (plat::HWND hidden = core_->Window()) (void)plat::postMessage(hidden, WM_SHELL_BANNER_MODE, 0, 0);
  {
    std::lock_guard guard(lock_);
    sponsorMovie_ = movie;
    sponsorEndPage_ = endPage;
  }
  LogMilestone(movie.empty() ? std::string("No sponsor movie.") : "The sponsor movie is " + movie + ".");
  plat::setEvent(sponsorReady_);
}

std::string ShellApp::SponsorMovie() const {
  std::lock_guard guard(lock_);
  return sponsorMovie_;
}

void ShellApp::StopServices() {
  plat::setEvent(abort_);
  if (adHook_) adHook_->Stop();
  updater_.Stop();
  if (plat::HWND window = mainWindow_) {
    RestoreDisplayMode();
    plat::destroyWindow(window);
    mainWindow_ = nullptr;
  }
  displayMode_.Restore();
}

void ShellApp::SubclassHiddenWindow() {
  plat::HWND hidden = core_->Window();
  if (!hidden) return;
  hiddenWindowProc_ = plat::getWindowProc(hidden);
  plat::setWindowProc(hidden, &ShellApp::HiddenWndProc);
}

plat::LRESULT ShellApp::HiddenWndProc(plat::HWND window, plat::UINT message, plat::WPARAM wParam,
                                      plat::LPARAM lParam) {
  ShellApp* app = current.load();
  if (!app) return plat::defWindowProc(window, message, wParam, lParam);
  switch (message) {
    case ads::WM_SHELL_SHOW_AD:
      if (app->adHook_) {
        app->adHook_->ShowQueuedAd();
        LogMilestone("An ad is shown.");
      }
      return 0;
    case WM_SHELL_RESUME_ADS:
      if (app->adHook_) app->adHook_->Resume(static_cast<int>(wParam));
      return 0;
    case WM_SHELL_BANNER_MODE:
      if (app->adHook_) {
        app->adHook_->BannerMode();
        // Banner mode starts paused. Once the display is enabled its resume
        // has come already (without movies nothing waits for the sponsor),
        // so the rotation goes on at once unless the window is minimized.
        if (app->displayEnabled_ && app->active_) app->adHook_->Resume(0);
      }
      return 0;
    case plat::WM_DESTROY:
      // The status window closed while the login thread may be inside
      // AuthLogin: its stop waits for the library's own time-out. The close
      // shows at once, and the shutting-down notice says why it takes long.
      if (!app->mainClosing_ && app->loginMgr_ && app->loginMgr_->IsRunning()) {
        plat::showWindow(window, plat::SW_HIDE);
        app->StartThread(app->shutdownDialogThread_, &ShellApp::ShutdownDialogThread);
      }
      return plat::callWindowProc(app->hiddenWindowProc_, window, message, wParam, lParam);
    default:
      return plat::callWindowProc(app->hiddenWindowProc_, window, message, wParam, lParam);
  }
}

}  // namespace shell
