#pragma once
// The start-up progress dialog (dialog resource 2001 of the game library): a
// status line, a detail line, a bar and, during a download, the bytes
// received, the rate and the time remaining. Made hidden and shown only once
// the start-up has taken 4000 ms; modeless, registered with the game thread's
// pump so that its keys reach it. One dialog at a time; the Progress...
// functions act on it and do nothing while there is none. Byte times come
// from the library clock (xGetMilliseconds), the show and step timers are the
// dialog's window timers. Game thread only.

#include <cstdint>

#include "plat/dialog.h"
#include "plat/types.h"

// (notification code, unused, context): 0 the player cancelled (Cancel or
// Enter), 1 the dialog was closed.
using ProgressNotify = int32_t (*)(int32_t code, int32_t unused, void* context);

enum ProgressNotifyCode : int32_t {
  PROGRESS_CANCELLED = 0,
  PROGRESS_CLOSED = 1,
};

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

class StartupProgressDialog {
 public:
  static constexpr plat::UINT kTemplate = 2001;
  static constexpr uint32_t kShowDelayMs = 4000;
  static constexpr uint32_t kStepMs = 1000;
  static constexpr uint32_t kTextRefreshMs = 1000;
  static constexpr uintptr_t kShowTimer = 1;
  static constexpr uintptr_t kStepTimer = 2;

  // Makes the dialog from the game library's template (closing one that
  // exists), hidden, with its show timer running; returns its window, or
  // null when it could not be made.
  static plat::HWND Create(plat::HWND parent, ProgressNotify notify, void* context);
  // The dialog that exists, or null.
  static StartupProgressDialog* Current();
  // Its window; null once the window is gone.
  plat::HWND Window() const { return window_; }

  void SetStatus(const char* text);
  void SetDetail(const char* text);
  void EnableCancel();
  void DisableCancel();
  void StartSteps(int32_t steps);
  void StepsDone();
  void Reset();
  void StartBytes(uint64_t total);
  void AddBytes(uint64_t bytes);
  void BytesDone();

 private:
  StartupProgressDialog(ProgressNotify notify, void* context) : notify_(notify), context_(context) {}
  friend void ProgressClose();
  static plat::INT_PTR Procedure(plat::HWND window, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
  void OnTimer(uintptr_t id);
  void OnCommand(int32_t item);
  void OnDestroy();
  void SetText(int32_t item, const char* text);
  void SetBar(int32_t low, int32_t high, int32_t position);
  void SetBarPosition(int32_t position);
  void FocusCancel();
  void SetBytesText(char* text, size_t size) const;

  plat::HWND window_ = nullptr;
  ProgressNotify notify_ = nullptr;
  void* context_ = nullptr;
  bool cancelWantsFocus_ = false;
  int32_t steps_ = 0;
  int32_t step_ = 0;
  int32_t barHigh_ = 100;
  uint64_t total_ = 0;
  uint64_t received_ = 0;
  uint32_t lastReport_ = 0;
  uint64_t lastRate_ = 0;
  uint32_t textRefresh_ = 0;
};

// The plain functions on the one dialog (nothing happens when there is none).
void ProgressSetStatus(const char* text);
void ProgressSetDetail(const char* text);
void ProgressEnableCancel();
void ProgressDisableCancel();
void ProgressStartSteps(int32_t steps);
void ProgressStepsDone();
void ProgressReset();
void ProgressStartBytes(uint64_t total);
void ProgressAddBytes(uint64_t bytes);
void ProgressBytesDone();
// Destroys the dialog, then tells its callback (code 1).
void ProgressClose();
