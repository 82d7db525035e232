/*
 * Tries each dialog as a real window first and hands the same call to the fallback host when the
 * template is missing or the window cannot be made. Back to Game follows backToGame_: while it is
 * null, hiding and asking for the window go to the fallback. The shutdown notice loops on one
 * thread until another sets a flag and wakes it.
 */
#include "app/WindowDialogs.h"

#include "app/StartupMilestones.h"
#include "core/ShellCore.h"
#include "login/DialogLogic.h"
#include "core/ZEVdlg.h"
#include "plat/queue.h"
#include "plat/resource.h"
#include "plat/thread.h"

namespace shell {

bool WindowDialogs::HasTemplate(int templateId) {
  return static_cast<bool>(plat::findResource(ShellGetInstance(), "DIALOG", plat::ResourceId(templateId)));
}

int WindowDialogs::RunModeless(DialogLogic& dialog, plat::HWND owner, bool foreground,
                               const std::function<bool()>& keepRunning) {
  if (!HasTemplate(dialog.TemplateId())) return fallback_->Host().RunModeless(dialog, owner, foreground, keepRunning);
  // Logged before the run, because RunModeless returns only with the dialog's result.
  LogMilestone("Dialog " + std::to_string(dialog.TemplateId()) + " is open in a window.");
  // A shell that is quitting ends its dialogs as a stopped thread does.
  const int result = templates_.RunModeless(dialog, owner, foreground,
                                            [&] { return (!keepRunning || keepRunning()) && !IsQuitting(); });
  if (result == DialogHost::kNoWindow) return fallback_->Host().RunModeless(dialog, owner, foreground, keepRunning);
  LogMilestone("Dialog " + std::to_string(dialog.TemplateId()) + " ended with " + std::to_string(result) + ".");
  return result;
}

int WindowDialogs::RunModal(DialogLogic& dialog, plat::HWND owner) {
  if (!HasTemplate(dialog.TemplateId())) return fallback_->Host().RunModal(dialog, owner);
  const int result = templates_.RunModal(dialog, owner);
  if (result == DialogHost::kNoWindow) return fallback_->Host().RunModal(dialog, owner);
  return result;
}

void WindowDialogs::ShowBackToGame(const std::string& gameName) {
  // A second call while the window is up changes nothing: the first game's name stays on the
  // button.
  if (backToGame_) return;
  auto window = std::make_unique<BackToGame>();
  // On failure the local window object is destroyed and backToGame_ stays null, so the later hide
  // reaches the fallback too.
  if (!HasTemplate(BackToGame::kDialogId) || !window->Show(gameName)) return fallback_->ShowBackToGame(gameName);
  backToGame_ = std::move(window);
  LogMilestone("Back to Game shown: Return to " + gameName + " ...");
}

void WindowDialogs::HideBackToGame() {
  if (!backToGame_) return fallback_->HideBackToGame();
  backToGame_.reset();  // ends the window
  LogMilestone("Back to Game hidden.");
}

void WindowDialogs::RunShutdownNotice() {
  constexpr int kShutdownNotice = 156;
  ZEVdlg notice(kShutdownNotice, 0, 0, nullptr);
  if (!HasTemplate(kShutdownNotice) || !notice.Create()) return fallback_->RunShutdownNotice();
  LogMilestone("Shutting down, please wait ...");
  // The thread id is stored before the loop first reads the flag, while EndShutdownNotice sets the
  // flag before it reads the id. Whichever comes first, either the loop sees the flag or the
  // wake-up is posted.
  shutdownNoticeThread_ = plat::currentThreadId();
  // Up to 20 ms between rounds, but awake at once for the end's wake-up.
  while (!shutdownNoticeEnded_ && notice.PumpMessages())
    if (!shutdownNoticeEnded_) (void)plat::waitForMessage(20);
  shutdownNoticeThread_ = 0;
}

void WindowDialogs::EndShutdownNotice() {
  shutdownNoticeEnded_ = true;
  // WM_NULL asks for nothing; it only cuts the loop's wait short.
  if (const plat::ThreadId thread = shutdownNoticeThread_) (void)plat::postThreadMessage(thread, plat::WM_NULL, 0, 0);
  // Told in any case, as the notice may be running there instead.
  fallback_->EndShutdownNotice();
}

plat::HWND WindowDialogs::BackToGameWindow() const {
  return backToGame_ ? backToGame_->Window() : fallback_->BackToGameWindow();
}

}  // namespace shell
