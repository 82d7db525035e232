/*
 * Runs the one start-up progress window, which shows either timed steps or a byte download. Create
 * builds it hidden and a timer shows it later; the Progress functions forward to the current
 * dialog and do nothing when there is none. Window messages reach the object through a pointer
 * stored in the window. The object outlives its window if that is destroyed from outside, and only
 * ProgressClose frees it and sends the final notice.
 */
#include "game/startup/StartupProgressDialog.h"

#include <cstdio>
#include <memory>

#include "duvo/core/xClock.h"
#include "game/core/GameThreadState.h"
#include "game/core/xPump.h"
#include "game/startup/ProgressTextFormat.h"
#include "plat/controls.h"
#include "plat/messages.h"
#include "plat/queue.h"
#include "plat/timer.h"
#include "plat/window.h"

namespace {
// Owns the dialog from the end of a successful Create until ProgressClose.
StartupProgressDialog* gDialog = nullptr;
}  // namespace

plat::HWND StartupProgressDialog::Create(plat::HWND parent, ProgressNotify notify, void* context) {
  // There is one dialog at a time; the earlier one's callback gets PROGRESS_CLOSED before the new
  // one is built.
  if (gDialog) ProgressClose();
  plat::initCommonControls();
  std::unique_ptr<StartupProgressDialog> dialog(new StartupProgressDialog(notify, context));
  // The template lives in the game library (the program's own resources
  // when the library is linked into it).
  const plat::HWND window = plat::createDialogParam(xGameThread().instance, kTemplate, parent, &Procedure,
                                                    reinterpret_cast<plat::LPARAM>(dialog.get()));
  // The unique_ptr frees the object here, and gDialog stays null.
  if (window == nullptr) return nullptr;
  StartupProgressDialog& made = *dialog;
  made.window_ = window;
  made.SetText(PROGRESS_ITEM_STATUS, "");
  made.SetText(PROGRESS_ITEM_DETAIL, "");
  made.SetBar(0, 100, 0);
  made.SetText(PROGRESS_ITEM_REMAINING, "");
  made.SetText(PROGRESS_ITEM_RATE, "");
  made.SetText(PROGRESS_ITEM_BYTES, "");
  // Work that ends in ProgressClose before the delay has passed never shows a window.
  plat::showWindow(window, plat::SW_HIDE);
  (void)plat::setTimer(window, kShowTimer, kShowDelayMs, nullptr);
  gDialog = dialog.release();
  return window;
}

StartupProgressDialog* StartupProgressDialog::Current() { return gDialog; }

plat::INT_PTR StartupProgressDialog::Procedure(plat::HWND window, plat::UINT message, plat::WPARAM wParam,
                                               plat::LPARAM lParam) {
  using namespace plat;
  if (message == WM_INITDIALOG) {
    setWindowLongPtr(window, DWLP_USER, static_cast<LONG_PTR>(lParam));
    reinterpret_cast<StartupProgressDialog*>(lParam)->window_ = window;
    // The game thread's pump hands the dialog its keyboard messages.
    xSetModelessDialog(window);
    // Returning 0 tells the dialog manager not to set the default focus itself.
    return 0;
  }
  auto* dialog = reinterpret_cast<StartupProgressDialog*>(getWindowLongPtr(window, DWLP_USER));
  // Messages that arrive before WM_INITDIALOG has stored the pointer, or after WM_DESTROY has
  // cleared it, are left to the default handling.
  if (dialog == nullptr) return 0;
  switch (message) {
    case WM_TIMER: dialog->OnTimer(wParam); break;
    case WM_COMMAND: dialog->OnCommand(loWord(wParam)); break;
    case WM_DESTROY:
      setWindowLongPtr(window, DWLP_USER, 0);
      dialog->OnDestroy();
      break;
    default: break;
  }
  return 0;
}

void StartupProgressDialog::OnTimer(uintptr_t id) {
  if (id == kShowTimer) {
    // Window timers repeat, so this one is stopped at its first tick.
    plat::killTimer(window_, kShowTimer);
    plat::showWindow(window_, plat::SW_SHOWNORMAL);
    if (cancelWantsFocus_) FocusCancel();
  } else if (id == kStepTimer) {
    ++step_;
    // After StartSteps(3) the ticks move the bar to 1 and 2; the third sets it to the top of the
    // range and stops the timer.
    if (step_ >= steps_) {
      SetBarPosition(barHigh_);
      plat::killTimer(window_, kStepTimer);
    } else {
      SetBarPosition(step_);
    }
  }
}

void StartupProgressDialog::OnCommand(int32_t item) {
  // Enter presses item 1: it cancels like the Cancel button (and Esc, which
  // presses item 2). The callback may close the dialog: nothing of it is
  // touched afterwards.
  if ((item == PROGRESS_ITEM_OK || item == PROGRESS_ITEM_CANCEL) && notify_) notify_(PROGRESS_CANCELLED, 0, context_);
}

void StartupProgressDialog::OnDestroy() {
  plat::killTimer(window_, kShowTimer);
  plat::killTimer(window_, kStepTimer);
  xClearModelessDialog(window_);
  // A window destroyed from outside (with its owner) leaves the functions
  // nothing to act on until ProgressClose.
  window_ = nullptr;
}

void StartupProgressDialog::SetText(int32_t item, const char* text) {
  if (window_) plat::setDlgItemText(window_, item, text ? text : "");
}

void StartupProgressDialog::SetBar(int32_t low, int32_t high, int32_t position) {
  // Remembered for the end of a step run, where OnTimer and StepsDone fill the bar to this value.
  barHigh_ = high;
  if (window_) plat::sendDlgItemMessage(window_, PROGRESS_ITEM_BAR, plat::PBM_SETRANGE32, static_cast<plat::WPARAM>(low),
                                        static_cast<plat::LPARAM>(high));
  SetBarPosition(position);
}

void StartupProgressDialog::SetBarPosition(int32_t position) {
  if (window_) plat::sendDlgItemMessage(window_, PROGRESS_ITEM_BAR, plat::PBM_SETPOS, static_cast<plat::WPARAM>(position), 0);
}

// WM_NEXTDLGCTL with a last argument of 1 takes the control's handle. Unlike a plain focus change
// it also lets the dialog manager update the default button.
void StartupProgressDialog::FocusCancel() {
  cancelWantsFocus_ = false;
  if (window_) plat::sendMessage(window_, plat::WM_NEXTDLGCTL,
                                 reinterpret_cast<plat::WPARAM>(plat::getDlgItem(window_, PROGRESS_ITEM_CANCEL)), 1);
}

void StartupProgressDialog::SetStatus(const char* text) { SetText(PROGRESS_ITEM_STATUS, text); }
void StartupProgressDialog::SetDetail(const char* text) { SetText(PROGRESS_ITEM_DETAIL, text); }

void StartupProgressDialog::EnableCancel() {
  if (!window_) return;
  plat::enableWindow(plat::getDlgItem(window_, PROGRESS_ITEM_CANCEL), 1);
  // A hidden dialog takes the keyboard only when it shows: until then the
  // player's keys (an Enter among them) belong to the window he sees, not
  // to a Cancel button he cannot.
  if (plat::isWindowVisible(window_)) {
    FocusCancel();
  } else {
    cancelWantsFocus_ = true;
  }
}

void StartupProgressDialog::DisableCancel() {
  // Drops a focus request still waiting for the show timer, which would otherwise go to a disabled
  // button.
  cancelWantsFocus_ = false;
  if (window_) plat::enableWindow(plat::getDlgItem(window_, PROGRESS_ITEM_CANCEL), 0);
}

// The bar follows the clock and not the actual work: it moves one unit per kStepMs until the steps
// run out or StepsDone is called.
void StartupProgressDialog::StartSteps(int32_t steps) {
  steps_ = steps;
  step_ = 0;
  SetBar(0, steps, 0);
  if (window_) (void)plat::setTimer(window_, kStepTimer, kStepMs, nullptr);
}

void StartupProgressDialog::StepsDone() {
  SetBarPosition(barHigh_);
  if (window_) plat::killTimer(window_, kStepTimer);
}

// The status and detail lines keep their texts.
void StartupProgressDialog::Reset() {
  SetBar(0, 100, 0);
  SetText(PROGRESS_ITEM_REMAINING, "");
  SetText(PROGRESS_ITEM_RATE, "");
  SetText(PROGRESS_ITEM_BYTES, "");
}

void StartupProgressDialog::SetBytesText(char* text, size_t size) const {
  char received[32], total[32];
  FormatByteCount(received_, received, sizeof received);
  FormatByteCount(total_, total, sizeof total);
  std::snprintf(text, size, "%s of %s bytes received", received, total);
}

void StartupProgressDialog::StartBytes(uint64_t total) {
  SetBar(0, 100, 0);
  received_ = 0;
  total_ = total;
  const uint32_t now = xGetMilliseconds();
  // The first AddBytes measures its rate from this moment.
  lastReport_ = now;
  lastRate_ = 0;
  textRefresh_ = now - kTextRefreshMs;  // the first report refreshes the texts
  char bytes[96];
  SetBytesText(bytes, sizeof bytes);
  SetText(PROGRESS_ITEM_BYTES, bytes);
  SetText(PROGRESS_ITEM_REMAINING, "");
  SetText(PROGRESS_ITEM_RATE, "");
}

// The rate covers only the latest piece. If 50000 bytes arrive 200 ms after the previous report,
// it is 250000 a second; with 500000 of 2000000 then received, the texts say 250K bytes/sec. and 6
// seconds remaining, and the bar stands at 25.
void StartupProgressDialog::AddBytes(uint64_t bytes) {
  received_ += bytes;
  char bytesText[96];
  SetBytesText(bytesText, sizeof bytesText);

  const uint32_t now = xGetMilliseconds();
  const uint32_t elapsed = now - lastReport_;
  lastReport_ = now;
  char rateText[48] = "";
  // Two reports in the same millisecond give no new rate. The previous one is kept for the
  // remaining time, and the rate line is left as it is.
  if (elapsed > 0) {
    // In milliseconds: pieces often come closer than a second apart, where
    // a rate over whole seconds would divide by zero.
    lastRate_ = bytes * 1000 / elapsed;
    char rate[32];
    FormatByteCount(lastRate_, rate, sizeof rate);
    std::snprintf(rateText, sizeof rateText, "%s bytes/sec.", rate);
  }

  char remainingText[48] = "";
  int32_t position = 100;
  // Past this test the total is above zero and the subtraction cannot wrap. A total of 0, or more
  // bytes than announced, simply shows a full bar.
  if (received_ < total_) {
    if (lastRate_ > 0) {
      char remaining[32];
      FormatDuration((total_ - received_) / lastRate_, remaining, sizeof remaining);
      std::snprintf(remainingText, sizeof remainingText, "%s remaining", remaining);
    }
    // In 64 bits: received x 100 leaves a signed 32-bit number above 21 MB.
    position = static_cast<int32_t>(received_ * 100 / total_);
  }
  SetBarPosition(position);

  // The bar moves with each call, but the texts change at most once per kTextRefreshMs. An empty
  // text means there is nothing new to say, so the old line stays.
  if (now - textRefresh_ >= kTextRefreshMs) {
    if (bytesText[0]) SetText(PROGRESS_ITEM_BYTES, bytesText);
    if (rateText[0]) SetText(PROGRESS_ITEM_RATE, rateText);
    if (remainingText[0]) SetText(PROGRESS_ITEM_REMAINING, remainingText);
    textRefresh_ = now;
  }
}

// Writes the texts without waiting for the refresh interval, so the last pieces are counted in the
// line. The received number is the real one, not raised to the total.
void StartupProgressDialog::BytesDone() {
  SetBarPosition(100);
  char bytes[96];
  SetBytesText(bytes, sizeof bytes);
  SetText(PROGRESS_ITEM_BYTES, bytes);
  SetText(PROGRESS_ITEM_REMAINING, "Done");
}

void ProgressSetStatus(const char* text) {
  if (gDialog) gDialog->SetStatus(text);
}
void ProgressSetDetail(const char* text) {
  if (gDialog) gDialog->SetDetail(text);
}
void ProgressEnableCancel() {
  if (gDialog) gDialog->EnableCancel();
}
void ProgressDisableCancel() {
  if (gDialog) gDialog->DisableCancel();
}
void ProgressStartSteps(int32_t steps) {
  if (gDialog) gDialog->StartSteps(steps);
}
void ProgressStepsDone() {
  if (gDialog) gDialog->StepsDone();
}
void ProgressReset() {
  if (gDialog) gDialog->Reset();
}
void ProgressStartBytes(uint64_t total) {
  if (gDialog) gDialog->StartBytes(total);
}
void ProgressAddBytes(uint64_t bytes) {
  if (gDialog) gDialog->AddBytes(bytes);
}
void ProgressBytesDone() {
  if (gDialog) gDialog->BytesDone();
}

// The order matters. gDialog is cleared first, so a call made during the teardown finds no dialog.
// Destroying the window runs OnDestroy on the object, which must therefore still exist. The
// callback and its context are copied before the delete, and the callback comes last so that it
// may create a new dialog.
void ProgressClose() {
  StartupProgressDialog* dialog = gDialog;
  if (dialog == nullptr) return;
  gDialog = nullptr;
  if (dialog->window_) plat::destroyWindow(dialog->window_);
  ProgressNotify notify = dialog->notify_;
  void* context = dialog->context_;
  delete dialog;
  if (notify) notify(PROGRESS_CLOSED, 0, context);
}
