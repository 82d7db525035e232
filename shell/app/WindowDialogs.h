#pragma once
// The shell's dialogs as windows of plat's dialog toolkit, made from the
// program's templates (resources/shell/ZEVshell.rc). The dialog logic
// (DialogLogic) runs behind a view over the dialog's controls; a dialog
// whose template the program does not carry, and the Back to Game and
// shutting-down windows, still go through the windowless host they are
// handed (see AutomatedDialogs.h), which then waits for an answer.
//
// Threads: a dialog is made and pumped on the thread that asks (the login
// manager's, the game sign-in's, the caller of the exports); its view
// belongs to that thread.

#include <memory>
#include <string>

#include "app/ShellDialogs.h"
#include "login/DialogView.h"
#include "plat/types.h"

namespace shell {

// A view over a dialog window's controls, by their template ids.
class WindowDialogView : public DialogView {
 public:
  explicit WindowDialogView(plat::HWND dialog) : dialog_(dialog) {}
  plat::HWND Window() const override { return dialog_; }
  bool HasItem(int id) const override;
  std::string ItemText(int id) const override;
  void SetItemText(int id, std::string_view text) override;
  void LimitItemText(int id, size_t limit) override;
  void FocusItem(int id) override;
  bool IsItemChecked(int id) const override;
  void SetItemChecked(int id, bool checked) override;
  void AddListItem(int id, std::string_view text) override;
  int ListSelection(int id) const override;
  void SetListSelection(int id, int index) override;
  std::string ListItemText(int id, int index) const override;
  void BringToFront() override;
  void End(int result) override;

  bool Ended() const { return ended_; }
  int Result() const { return result_; }

 private:
  plat::HWND dialog_;
  bool ended_ = false;
  int result_ = 0;
};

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

  void ShowBackToGame(const std::string& gameName) override { fallback_->ShowBackToGame(gameName); }
  void HideBackToGame() override { fallback_->HideBackToGame(); }
  plat::HWND BackToGameWindow() const override { return fallback_->BackToGameWindow(); }
  void RunShutdownNotice() override { fallback_->RunShutdownNotice(); }
  void EndShutdownNotice() override { fallback_->EndShutdownNotice(); }

 private:
  std::unique_ptr<ShellDialogs> fallback_;
};

}  // namespace shell
