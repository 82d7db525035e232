#pragma once
// The windows of the shell that are dialogs: the login family (run through a
// DialogHost), the "Return to <game> ..." window shown while the full-screen
// main window is minimized (dialog 155), and "Shutting down, please wait ..."
// (dialog 156). The program's are WindowDialogs (toolkit windows from the
// program's templates), which hand what has no template to
// AutomatedDialogs (AutomatedDialogs.h).
//
// Threads: Host's dialogs run on the thread that asks (login thread, game
// sign-in thread, caller of the exports); the Back to Game calls come on the
// main thread; RunShutdownNotice on the shutting-down dialog's thread, and
// EndShutdownNotice from the main thread.

#include <string>

#include "login/DialogView.h"
#include "plat/types.h"

namespace shell {

class ShellDialogs {
 public:
  virtual ~ShellDialogs() = default;
  virtual DialogHost& Host() = 0;
  virtual void ShowBackToGame(const std::string& gameName) = 0;
  virtual void HideBackToGame() = 0;
  // The Back to Game window while it is shown (the foreground check leaves it alone).
  virtual plat::HWND BackToGameWindow() const = 0;
  // Shows dialog 156 and returns when EndShutdownNotice ends it.
  virtual void RunShutdownNotice() = 0;
  virtual void EndShutdownNotice() = 0;
};

}  // namespace shell
