#pragma once
// The window of one of the game's modeless dialogs, made by the dialog
// toolkit from a template of the game library's resources. The dialog's
// procedure hands each message to the object's OnMessage; the object lives
// until its owner drops it, which may be after the window went. Game thread
// only.

#include <cstdint>

#include "duvo/core/xAllocator.h"
#include "plat/dialog.h"
#include "plat/types.h"

class GameDialogWindow {
 public:
  GameDialogWindow() = default;
  virtual ~GameDialogWindow();
  GameDialogWindow(const GameDialogWindow&) = delete;
  GameDialogWindow& operator=(const GameDialogWindow&) = delete;

  // The dialog's window, kept after it was destroyed (for unregistering).
  plat::HWND Dialog() const { return window_; }

 protected:
  // Makes the dialog `resource` over `parent`; OnMessage sees WM_INITDIALOG
  // and everything after it. False when the dialog could not be made.
  bool Create(int32_t resource, plat::HWND parent);
  // The dialog procedure: TRUE when the message was handled.
  virtual plat::INT_PTR OnMessage(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) = 0;

  // Activates the dialog, so its first control has the keyboard, as a
  // dialog the player just opened should.
  void TakeKeyboard();
  // Hiding and destroying give the keyboard back to the window the dialog
  // was opened over when the dialog had it.
  void HideWindow();
  void DestroyWindow();
  // The focus is on the dialog or one of its controls.
  bool HoldsFocus() const;
  void SetItemText(int32_t item, const char* text);
  xString GetItemText(int32_t item, size_t size) const;

 private:
  static plat::INT_PTR Procedure(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);

  void GiveKeyboardBack();

  plat::HWND window_ = nullptr;
  plat::HWND owner_ = nullptr;
  bool alive_ = false;
};
