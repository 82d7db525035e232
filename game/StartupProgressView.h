#pragma once
// The window side of the start-up progress dialog: what the dialog logic
// (StartupProgressDialog) asks of dialog resource 2001 and its controls. The
// dialog layer provides the real one; tests and the testbed provide their
// own. A view forwards its dialog procedure's messages back to the logic:
// WM_INITDIALOG to OnInitDialog, WM_TIMER to OnTimer, WM_COMMAND to
// OnCommand, WM_DESTROY to OnDestroy. Game thread only.

#include <cstdint>
#include <memory>

#include "plat/types.h"

class StartupProgressDialog;

// Items of dialog 2001 ("Startup Progress").
enum StartupProgressItem : int32_t {
  PROGRESS_ITEM_OK = 1,  // Enter: the dialog manager presses it
  PROGRESS_ITEM_CANCEL = 2,
  PROGRESS_ITEM_BAR = 1000,
  PROGRESS_ITEM_STATUS = 1001,
  PROGRESS_ITEM_DETAIL = 1002,
  PROGRESS_ITEM_REMAINING = 1003,
  PROGRESS_ITEM_RATE = 1004,
  PROGRESS_ITEM_BYTES = 1005,
};

class StartupProgressView {
 public:
  virtual ~StartupProgressView() = default;
  // The dialog's window (never null while the view exists).
  virtual plat::HWND Window() const = 0;
  virtual void SetItemText(int32_t item, const char* text) = 0;
  virtual void SetBarRange(int32_t low, int32_t high) = 0;
  virtual void SetBarPosition(int32_t position) = 0;
  virtual void EnableItem(int32_t item, bool enable) = 0;
  virtual void FocusItem(int32_t item) = 0;
  // SW_SHOWNORMAL and SW_HIDE.
  virtual void Show() = 0;
  virtual void Hide() = 0;
  // Window timers of the dialog; a timer fires OnTimer(id) until killed.
  virtual void SetTimer(int32_t id, uint32_t intervalMs) = 0;
  virtual void KillTimer(int32_t id) = 0;
  // Destroys the window; OnDestroy is called from inside.
  virtual void Destroy() = 0;
};

// Makes the view of dialog 2001, modeless over `parent`, for `dialog`, and
// sends it OnInitDialog; null when the dialog cannot be made.
using StartupProgressViewFactory = std::unique_ptr<StartupProgressView> (*)(plat::HWND parent,
                                                                           StartupProgressDialog& dialog);
// Installs the factory (null: no dialog can be made, so creation fails and
// every progress function does nothing).
void SetStartupProgressViewFactory(StartupProgressViewFactory factory);
StartupProgressViewFactory GetStartupProgressViewFactory();
