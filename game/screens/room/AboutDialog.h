#pragma once
// The small modeless dialog that shows the game library's file name,
// version and build (dialog resource 102, "About Zantor"). The control panel
// opens it over the main window when the player types '/' or '?' and closes
// it when the panel closes; '/' or '?' in the dialog, OK or closing it
// remove it again. At most one exists. Game thread only.
//
// The dialog's window is a view: by default the dialog toolkit's window of
// template 102 (MakeAboutDialogWindow, AboutDialogWindow.cpp), whose dialog procedure forwards here
// (WM_INITDIALOG to OnInitDialog, WM_CHAR to OnChar, WM_COMMAND to
// OnCommand, WM_CLOSE to OnClose, WM_DESTROY to OnDestroy). While open it is
// the game thread's modeless dialog when no other one is.

#include <cstdint>
#include <memory>

#include "plat/types.h"

enum AboutDialogItem : int32_t {
  ABOUT_ITEM_OK = 1,
  ABOUT_ITEM_CLIENT_FILE = 1003,
  ABOUT_ITEM_CLIENT_VERSION = 1004,
  ABOUT_ITEM_CLIENT_BUILD = 1005,
  ABOUT_ITEM_SERVER_FILE = 1006,
  ABOUT_ITEM_SERVER_VERSION = 1007,
  ABOUT_ITEM_SERVER_BUILD = 1008,
};

class AboutDialogView {
 public:
  virtual ~AboutDialogView() = default;
  // The dialog's window (never null while the view exists).
  virtual plat::HWND Window() const = 0;
  virtual void SetItemText(int32_t item, const char* text) = 0;
  // Destroys the window; OnDestroy is called from inside.
  virtual void Destroy() = 0;
  // The keyboard focus is on the dialog or one of its controls.
  virtual bool HasKeyboard() const = 0;
};

// Makes the view of dialog 102, modeless over `parent`, and sends it
// OnInitDialog; null when the dialog cannot be made. Null installs the
// toolkit's window again.
using AboutDialogViewFactory = std::unique_ptr<AboutDialogView> (*)(plat::HWND parent);
void SetAboutDialogViewFactory(AboutDialogViewFactory factory);
// The factory installed by default: the toolkit's window of template 102.
std::unique_ptr<AboutDialogView> MakeAboutDialogWindow(plat::HWND parent);

class AboutDialog {
 public:
  static void Show(plat::HWND parent);
  static void Close();
  static bool IsOpen();
  static plat::HWND Window();
  // Open and holding the keyboard focus.
  static bool HasKeyboard();

  // The dialog procedure, forwarded by the view.
  static void OnInitDialog(AboutDialogView& view);
  static void OnChar(int32_t character);
  static void OnCommand(int32_t item);
  static void OnClose();
  static void OnDestroy();
};
