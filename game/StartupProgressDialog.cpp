/*
 * Runs the logic of one start-up progress dialog at a time and reaches its window only through the
 * view that the installed factory makes. Create builds the dialog hidden and keeps it in gDialog;
 * the Progress functions pass their calls on to it and do nothing when there is none. The bar is
 * driven either by a timer after StartSteps or by counted bytes through StartBytes, AddBytes and
 * BytesDone. Window messages come back through the On... handlers, and ProgressClose ends the
 * dialog and tells its owner.
 */
#include "game/StartupProgressDialog.h"

#include <cstdio>
#include <utility>

#include "duvo/core/xClock.h"
#include "game/ProgressTextFormat.h"
#include "game/xPump.h"

namespace {
StartupProgressViewFactory gFactory = nullptr;
StartupProgressDialog* gDialog = nullptr;
}  // namespace

void SetStartupProgressViewFactory(StartupProgressViewFactory factory) { gFactory = factory; }
StartupProgressViewFactory GetStartupProgressViewFactory() { return gFactory; }

// Closes an earlier dialog first, so its owner is notified before the new one is built. On failure
// it returns null without calling notify, gDialog stays null and the unique_ptr frees the
// half-made dialog.
plat::HWND StartupProgressDialog::Create(plat::HWND parent, ProgressNotify notify, void* context) {
  if (gDialog) ProgressClose();
  if (gFactory == nullptr) return nullptr;
  std::unique_ptr<StartupProgressDialog> dialog(new StartupProgressDialog(notify, context));
  if (!dialog) return nullptr;
  // The factory sends OnInitDialog while it runs, when view_ is still null; a handler that can be
  // reached this early has to test view_.
  dialog->view_ = gFactory(parent, *dialog);
  if (!dialog->view_) return nullptr;
  dialog->window_ = dialog->view_->Window();
  StartupProgressView& view = *dialog->view_;
  view.SetItemText(PROGRESS_ITEM_STATUS, "");
  view.SetItemText(PROGRESS_ITEM_DETAIL, "");
  dialog->SetBar(0, 100, 0);
  view.SetItemText(PROGRESS_ITEM_REMAINING, "");
  view.SetItemText(PROGRESS_ITEM_RATE, "");
  view.SetItemText(PROGRESS_ITEM_BYTES, "");
  view.Hide();
  // Only this timer shows the dialog: a start-up that closes it sooner never puts it on screen.
  view.SetTimer(kShowTimer, kShowDelayMs);
  gDialog = dialog.release();
  return gDialog->window_;
}

StartupProgressDialog* StartupProgressDialog::Current() { return gDialog; }

void StartupProgressDialog::OnInitDialog(plat::HWND window) {
  window_ = window;
  // The game thread's pump hands the dialog its keyboard messages.
  xSetModelessDialog(window);
}

void StartupProgressDialog::OnTimer(int32_t id) {
  if (!view_) return;
  if (id == kShowTimer) {
    view_->KillTimer(kShowTimer);
    view_->Show();
  } else if (id == kStepTimer) {
    // After StartSteps(20), ticks 1 to 19 move the bar to 1 to 19; tick 20 fills it and stops the
    // timer.
    ++step_;
    if (step_ >= steps_) {
      view_->SetBarPosition(barHigh_);
      view_->KillTimer(kStepTimer);
    } else {
      view_->SetBarPosition(step_);
    }
  }
}

void StartupProgressDialog::OnCommand(int32_t item) {
  // Enter presses item 1: it cancels like the Cancel button.
  if ((item == PROGRESS_ITEM_OK || item == PROGRESS_ITEM_CANCEL) && notify_) notify_(PROGRESS_CANCELLED, 0, context_);
}

// Runs inside the view's Destroy, before ProgressClose deletes the dialog, so view_ can still be
// used here.
void StartupProgressDialog::OnDestroy() {
  if (view_) {
    view_->KillTimer(kShowTimer);
    view_->KillTimer(kStepTimer);
  }
  xClearModelessDialog(window_);
}

void StartupProgressDialog::SetBar(int32_t low, int32_t high, int32_t position) {
  barHigh_ = high;
  view_->SetBarRange(low, high);
  view_->SetBarPosition(position);
}

void StartupProgressDialog::SetStatus(const char* text) { view_->SetItemText(PROGRESS_ITEM_STATUS, text ? text : ""); }
void StartupProgressDialog::SetDetail(const char* text) { view_->SetItemText(PROGRESS_ITEM_DETAIL, text ? text : ""); }

void StartupProgressDialog::EnableCancel() {
  view_->EnableItem(PROGRESS_ITEM_CANCEL, true);
  view_->FocusItem(PROGRESS_ITEM_CANCEL);
}

void StartupProgressDialog::DisableCancel() { view_->EnableItem(PROGRESS_ITEM_CANCEL, false); }

// The bar runs on time, not on finished work: OnTimer adds one each kStepMs, provided the caller's
// work lets messages be pumped.
void StartupProgressDialog::StartSteps(int32_t steps) {
  steps_ = steps;
  step_ = 0;
  SetBar(0, steps, 0);
  view_->SetTimer(kStepTimer, kStepMs);
}

void StartupProgressDialog::StepsDone() {
  view_->SetBarPosition(barHigh_);
  view_->KillTimer(kStepTimer);
}

void StartupProgressDialog::Reset() {
  SetBar(0, 100, 0);
  view_->SetItemText(PROGRESS_ITEM_REMAINING, "");
  view_->SetItemText(PROGRESS_ITEM_RATE, "");
  view_->SetItemText(PROGRESS_ITEM_BYTES, "");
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
  lastReport_ = now;
  lastRate_ = 0;
  textRefresh_ = now - kTextRefreshMs;  // the first report refreshes the texts
  char bytes[96];
  SetBytesText(bytes, sizeof bytes);
  view_->SetItemText(PROGRESS_ITEM_BYTES, bytes);
  view_->SetItemText(PROGRESS_ITEM_REMAINING, "");
  view_->SetItemText(PROGRESS_ITEM_RATE, "");
}

void StartupProgressDialog::AddBytes(uint64_t bytes) {
  received_ += bytes;
  char bytesText[96];
  SetBytesText(bytesText, sizeof bytesText);

  const uint32_t now = xGetMilliseconds();
  // Unsigned, so it survives the counter's wrap: from 0xFFFFFFF0 to 0x10 gives 32 ms.
  const uint32_t elapsed = now - lastReport_;
  lastReport_ = now;
  char rateText[48] = "";
  // A piece of 50000 bytes after 250 ms gives 200000 bytes a second. With no time passed,
  // lastRate_ keeps its earlier value and the empty rate text leaves the shown one alone.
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
  // A total of zero, or more bytes than announced, skips the division and leaves the bar at 100.
  if (received_ < total_) {
    // A slow piece can round down to rate 0, for instance 1 byte in 2000 ms, and must not become a
    // divisor.
    if (lastRate_ > 0) {
      char remaining[32];
      FormatDuration((total_ - received_) / lastRate_, remaining, sizeof remaining);
      std::snprintf(remainingText, sizeof remainingText, "%s remaining", remaining);
    }
    // In 64 bits: received x 100 leaves a signed 32-bit number above 21 MB.
    position = static_cast<int32_t>(received_ * 100 / total_);
  }
  view_->SetBarPosition(position);

  if (now - textRefresh_ >= kTextRefreshMs) {
    if (bytesText[0]) view_->SetItemText(PROGRESS_ITEM_BYTES, bytesText);
    if (rateText[0]) view_->SetItemText(PROGRESS_ITEM_RATE, rateText);
    if (remainingText[0]) view_->SetItemText(PROGRESS_ITEM_REMAINING, remainingText);
    textRefresh_ = now;
  }
}

// Writes the final count itself, because the refresh limit may have held back the one from the
// last AddBytes.
void StartupProgressDialog::BytesDone() {
  view_->SetBarPosition(100);
  char bytes[96];
  SetBytesText(bytes, sizeof bytes);
  view_->SetItemText(PROGRESS_ITEM_BYTES, bytes);
  view_->SetItemText(PROGRESS_ITEM_REMAINING, "Done");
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

// Clears gDialog before Destroy, so Progress calls made while the window goes down find no dialog.
// The callback and its context are copied out before the delete, and the callback comes last, when
// a new dialog could already be created.
void ProgressClose() {
  StartupProgressDialog* dialog = gDialog;
  if (dialog == nullptr) return;
  gDialog = nullptr;
  if (dialog->view_) dialog->view_->Destroy();
  ProgressNotify notify = dialog->notify_;
  void* context = dialog->context_;
  delete dialog;
  if (notify) notify(PROGRESS_CLOSED, 0, context);
}
