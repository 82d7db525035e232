#pragma once
// What the shell core needs of parts of the shell that are built beside it:
// the application object (its start-up reactions and services) and the login
// manager. Each seam has a default here; the application fills them.
#include <functional>
#include <memory>
#include <string>

#include "ServerAddress.h"
#include "plat/types.h"

namespace shell {

// The application object's side of the core's messages and reports.
class ShellApplicationSeam {
 public:
  virtual ~ShellApplicationSeam() = default;
  virtual void OnDownloadsDone() {}        // WM_SHELL_DOWNLOADS_DONE
  virtual void StartGameLoginThread() {}   // WM_SHELL_LOGGED_IN
  virtual void StartShowMainThread() {}    // WM_SHELL_SHOW_MAIN
  virtual void EnableDisplay() {}          // WM_SHELL_ENABLE_DISPLAY
  virtual void StopServices() {}           // the hidden window's destruction
  virtual void BringToFront() {}
  // Whether a key typed into that window is the hosted game's: its text
  // ('?' and '/' too) goes to the game, not through the shell's accelerators.
  virtual bool KeysGoToTheGame(plat::HWND /*window*/) { return false; }
  // A configuration file could not be fetched or written: string 130 with
  // the name and the reason, then the quit (the default does just that).
  virtual void ReportFileError(const std::string& name, const std::string& reason);
};

// The login manager as the core drives it.
class LoginManagerSeam {
 public:
  virtual ~LoginManagerSeam() = default;
  virtual void AddDirServer(const zevauth::ServerAddress& server) = 0;
  // Stops its thread, waiting up to milliseconds.
  virtual void Stop(plat::DWORD milliseconds) = 0;
};

}  // namespace shell
