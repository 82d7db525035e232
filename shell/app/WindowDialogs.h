#pragma once
// The shell's dialogs as windows of plat's dialog toolkit, made from the
// templates (the translation's first, then the program's,
// resources/shell/ZEVshell.rc) by the login's TemplateDialogHost; a dialog
// whose template the program does not carry, and the shutting-down
// notice, still go through the windowless host they are handed (see
// AutomatedDialogs.h), which then waits for an answer.
//
// Threads: a dialog is made and pumped on the thread that asks (the login
// manager's, the game sign-in's, the caller of the exports).

#include <atomic>
#include <memory>
#include <string>

#include "app/ShellDialogs.h"
#include "core/BackToGame.h"
#include "login/DialogView.h"
#include "login/TemplateDialogHost.h"
#include "plat/types.h"

namespace shell {

class WindowDialogs : public ShellDialogs, public DialogHost {
 public:
  // fallback: the host of the dialogs without a template, and of Back to
  // Game and the shutting-down notice.
  explicit WindowDialogs(std::unique_ptr<ShellDialogs> fallback) : fallback_(std::move(fallback)) {}

  // Whether the program carries the dialog template of that id.
  static bool HasTemplate(int templateId);

  DialogHost& Host() override { return *this; }
  int RunModeless(DialogLogic& dialog, plat::HWND owner, bool foreground,
                  const std::function<bool()>& keepRunning) override;
  int RunModal(DialogLogic& dialog, plat::HWND owner) override;

  // "Return to <game> ..." (dialog 155) as a topmost window of its own,
  // made and ended on the main thread, whose pump serves it.
  void ShowBackToGame(const std::string& gameName) override;
  void HideBackToGame() override;
  plat::HWND BackToGameWindow() const override;
  // "Shutting down, please wait ..." (dialog 156): made and pumped on the
  // thread that runs it, until EndShutdownNotice, which any thread may call.
  void RunShutdownNotice() override;
  void EndShutdownNotice() override;

 private:
  std::unique_ptr<ShellDialogs> fallback_;
  TemplateDialogHost templates_;
  std::unique_ptr<BackToGame> backToGame_;
  std::atomic<bool> shutdownNoticeEnded_{false};
  std::atomic<plat::ThreadId> shutdownNoticeThread_{0};
};

}  // namespace shell
