#pragma once
// BackToGame: the topmost "Return to <game> ..." window (dialog 155) shown
// while the full-screen main window is minimized. Its button, clicked or
// given Enter, brings the shell's main window back; the main window ends it
// (End) when it is restored.

#include <string>

#include "core/ZEVdlg.h"

namespace shell {

class BackToGame : public ZEVdlg {
 public:
  static constexpr int kDialogId = 155;

  explicit BackToGame(plat::HWND owner = nullptr);
  // Ends the window while this is still a BackToGame: its button's
  // procedure reaches this object until the window is gone.
  ~BackToGame() override;

  // Makes the window modeless and names the game on its button; false when
  // the dialog could not be made.
  bool Show(const std::string& gameName);

  plat::INT_PTR OnCommand(plat::WPARAM wParam, plat::LPARAM lParam) override;
  plat::INT_PTR OnInitDialog(plat::WPARAM wParam, plat::LPARAM lParam) override;

  // The button's text for a game: "<button text> <game> ...", within 255 bytes.
  static std::string ButtonText(const std::string& buttonText, const std::string& gameName);

 private:
  static plat::LRESULT ButtonProc(plat::HWND button, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);

  plat::WNDPROC buttonPrevProc_ = nullptr;
};

}  // namespace shell
