#pragma once
// Dialog 2001 as the player sees it, read through plat's dialog automation,
// and what a test of it needs besides: plat's tick moved forward so that the
// dialog's window timers come due at once, and the game thread's own
// dispatcher (whose is-dialog-message step hands the dialog its keys).

#include <optional>
#include <string>
#include <vector>

#include "duvo/core/xError.h"
#include "game/core/xPump.h"
#include "game/startup/StartupProgressDialog.h"
#include "plat/clock.h"
#include "plat/dialog_automation.h"
#include "plat/queue.h"

namespace progress_probe {

// The window of the dialog that exists, or null.
inline plat::HWND window() {
  StartupProgressDialog* dialog = StartupProgressDialog::Current();
  return dialog ? dialog->Window() : nullptr;
}

// One of its controls as read now (nullopt when there is no dialog).
inline std::optional<plat::DialogControlState> control(int item) {
  plat::HWND dialog = window();
  if (dialog == nullptr) return std::nullopt;
  return plat::readDialogControl(dialog, item);
}

inline std::string text(int item) {
  auto read = control(item);
  return read ? read->text : "<no dialog>";
}

inline int barPosition() {
  auto read = control(PROGRESS_ITEM_BAR);
  return read ? read->position : -1;
}

// The open dialog of template 2001 as listed, if any.
inline std::optional<plat::DialogInfo> openDialog() {
  for (const plat::DialogInfo& info : plat::listOpenDialogs())
    if (plat::dialogHasTemplate(info, StartupProgressDialog::kTemplate)) return info;
  return std::nullopt;
}

inline bool shown() {
  auto info = openDialog();
  return info && info->visible;
}

// Every time dialog 2001 was shown since the automation was last reset.
inline std::vector<plat::DialogInfo> timesShown() {
  std::vector<plat::DialogInfo> out;
  for (const plat::DialogInfo& info : plat::recordedDialogs())
    if (plat::dialogHasTemplate(info, StartupProgressDialog::kTemplate)) out.push_back(info);
  return out;
}

// Runs the game thread's dispatcher over everything queued, the timers that
// are due included; returns the code a message raised, if any.
inline int16_t pumpGame() {
  return xGuard([] {
    plat::MSG msg;
    while (plat::peekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE)) xDispatchMessage(&msg);
  });
}

// Moves plat's tick (window timers, and the library clock unless a test
// clock is installed) forward; restored on destruction.
class TickShift {
 public:
  TickShift() : saved_(plat::tickOffset()) {}
  ~TickShift() { plat::setTickOffset(saved_); }
  TickShift(const TickShift&) = delete;
  TickShift& operator=(const TickShift&) = delete;
  void by(plat::DWORD ms) { plat::setTickOffset(plat::tickOffset() + ms); }

 private:
  plat::DWORD saved_;
};

// Resets the dialog automation's record and scripts around a test.
class AutomationReset {
 public:
  AutomationReset() { plat::resetDialogAutomation(); }
  ~AutomationReset() { plat::resetDialogAutomation(); }
  AutomationReset(const AutomationReset&) = delete;
  AutomationReset& operator=(const AutomationReset&) = delete;
};

}  // namespace progress_probe
