// The thread that shows the main window, sets the display mode and plays the
// splash and sponsor movies; and the shutting-down dialog's thread.
#include <sstream>

#include "app/ShellApp.h"
#include "app/ShellAppSeams.h"
#include "app/StartupMilestones.h"
#include "core/SafeRelativePath.h"
#include "core/ShellFolder.h"
#include "core/ShellLog.h"
#include "core/ShellMessageBox.h"
#include "core/ShellStrings.h"
#include "core/ShellVersion.h"
#include "plat/fileio.h"
#include "plat/queue.h"
#include "plat/sync.h"
#include "plat/thread.h"
#include "plat/timer.h"
#include "plat/window.h"

namespace shell {
namespace {

constexpr uintptr_t kQuickerForegroundTimer = 200;
constexpr plat::UINT kQuickerForegroundMs = 15000;
constexpr size_t kLongestSplashLine = 255;
constexpr size_t kLargestSplashList = 64 * 1024;

// Sleeps unless the shell quits meanwhile (the abort event is manual-reset,
// so every waiter sees it).
void PauseUnlessAborted(plat::HANDLE abort, plat::DWORD milliseconds) {
  if (milliseconds) (void)plat::waitForSingleObject(abort, milliseconds);
}

}  // namespace

void ShellApp::ShowMainThread() {
  plat::HWND window = mainWindow_;
  if (!window) return;
  // 1. Shown, and in front.
  plat::showWindow(window, plat::SW_SHOWNORMAL);
  ShellShowWindow(false);
  ForceForeground(window);
  LogMilestone("The main window is shown.");
  // 2-3. The display mode.
  if (!SetDisplayMode()) {
    RequestQuit();
    return;
  }
  mainShown_ = true;
  // 4. The movies.
  if (ShellUseMovies()) PlaySplashAndSponsor();
  if (mainClosing_) return;
  // 5. The ads, then the display.
  if (plat::HWND hidden = core_->Window()) (void)plat::postMessage(hidden, WM_SHELL_RESUME_ADS, 1, 0);
  displayEnabled_ = true;
  if (IsQuitting()) return;
  if (plat::HWND main = mainWindow_) (void)plat::setTimer(main, kQuickerForegroundTimer, kQuickerForegroundMs, nullptr);
  if (plat::HWND hidden = core_->Window()) (void)plat::postMessage(hidden, WM_SHELL_ENABLE_DISPLAY, 0, 0);
  startupDone_ = true;
}

void ShellApp::PlayMovie(const std::string& path) {
  LogMilestone("Playing " + path + ".");
  const int result = vimbo_->PlayFile(path);
  LogMilestone(result == 0 ? "The movie " + path + " has ended." : "The movie " + path + " cannot be read.");
}

bool ShellApp::WaitForSponsor() {
  // True when the sponsor is settled; false when the shell quits meanwhile.
  plat::HANDLE events[2] = {sponsorReady_, abort_};
  plat::DWORD got = plat::waitForMultipleObjects(2, events, false, options_.sponsorWaitMs);
  if (got == plat::WAIT_TIMEOUT) {
    showSponsorBanner_ = true;
    if (plat::HWND main = mainWindow_) plat::invalidateRect(main, nullptr, 1);
    got = plat::waitForMultipleObjects(2, events, false, plat::INFINITE);
    showSponsorBanner_ = false;
    if (plat::HWND main = mainWindow_) plat::invalidateRect(main, nullptr, 1);
  }
  return got == plat::WAIT_OBJECT_0;
}

void ShellApp::PlaySplashAndSponsor() {
  // 1. The splash list.
  std::string list;
  if (plat::readWholeFile(GetShellFolder() + "splashlist.txt", list, kLargestSplashList) != 0) {
    const std::string text = LoadShellString(118);
    ShellMessageBox(plat::MB_OK, kMessageError, "%s", text.c_str());
    RequestQuit();
    return;
  }
  // 2. The player (it has shown its own message when it cannot be had).
  if (vimbo_->Load() < 0) return;
  // 3. The splash movies.
  splashPlaying_ = true;
  std::istringstream lines(list);
  for (std::string line; std::getline(lines, line) && !IsQuitting() && !mainClosing_;) {
    if (line.size() > kLongestSplashLine) break;  // an overlong line ends the list
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
    if (line.empty()) continue;
    // The list is downloaded: it names movies in the shell folder only.
    if (!IsSafeRelativePath(line)) {
      WriteShellLog("splashlist.txt: a movie outside the shell folder is skipped.");
      continue;
    }
    PlayMovie(GetShellFolder() + line);
  }
  // 4-8. The sponsor.
  if (IsQuitting() || mainClosing_) return;
  if (!ShellGetSponsorTags().empty()) {
    updater_.SetStatus(LoadShellString(119), " ");
    if (!WaitForSponsor()) return;
    const std::string movie = SponsorMovie();
    if (!movie.empty()) {
      sponsorPlaying_ = true;
      PlayMovie(movie);
      sponsorPlayed_ = true;
      sponsorPlaying_ = false;
    }
  }
  // 9.
  splashPlaying_ = false;
  PauseUnlessAborted(abort_, options_.afterMoviesPauseMs);
}

void ShellApp::ShutdownDialogThread() { options_.dialogs->RunShutdownNotice(); }

}  // namespace shell
