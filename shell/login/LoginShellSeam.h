#pragma once
// What the login manager, the profile check and the password change need of
// the rest of the shell: the shell core (awaited files, the quit flag, the
// hidden window, the owner window), the updater's status line, the checked
// library loader and the keyboard. The program fills it from ShellCore and
// the updater; the defaults here stand alone (nothing awaited, no quit, no
// status line, plat's own loader).
//
// Threads: called from the login thread, the game sign-in thread and the
// main thread; an implementation must be callable from any of them.

#include <string>
#include <string_view>

#include "login/AuthLibrary.h"
#include "plat/types.h"

namespace shell {

class LoginShellSeam {
 public:
  virtual ~LoginShellSeam() = default;

  // ShellCore::WaitForFile: true when the awaited file is there (or was
  // never awaited) within milliseconds; false on time-out or quit.
  virtual bool WaitForFile(std::string_view name, plat::DWORD milliseconds);
  virtual bool IsQuitting() const;
  // RequestQuit of the shell core.
  virtual void RequestQuit();
  // Posts WM_SHELL_LOGGED_IN (WM_USER+4, 0, 0) to the hidden shell window.
  virtual void PostLoggedIn();
  // Updater::SetAuthenticating.
  virtual void SetAuthenticating(bool authenticating);
  // Whether the required downloads are done (the application's flag).
  virtual bool DownloadsDone() const;
  // Updater::SetStatus(line1, line2).
  virtual void SetStatus(const std::string& line1, const std::string& line2);
  // The main window, owner of the change-password dialog (null before it exists).
  virtual plat::HWND MainWindow() const;
  // Loads ZEVauth; the program's loader checks the file first.
  virtual AuthModuleLoader ModuleLoader() const;
  // Caps Lock toggled on.
  virtual bool IsCapsLockOn() const;
};

}  // namespace shell
