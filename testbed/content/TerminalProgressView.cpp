/*
 * Prints item texts as they change and keeps the dialog's timers in a table. Nothing fires by
 * itself: the owner has to call runTimers() regularly, which passes due timers to the dialog.
 */
#include "TerminalProgressView.h"

#include <cstdio>
#include <vector>

#include "duvo/core/xClock.h"

namespace {
TerminalProgressView* gView = nullptr;
}

std::unique_ptr<StartupProgressView> TerminalProgressView::Make(plat::HWND, StartupProgressDialog& dialog) {
  auto view = std::make_unique<TerminalProgressView>(dialog);
  gView = view.get();
  return view;
}

TerminalProgressView* CurrentTerminalProgressView() { return gView; }

void TerminalProgressView::SetItemText(int32_t item, const char* text) {
  std::string& old = texts_[item];
  if (old == text) return;
  old = text;
  if (old.empty()) return;
  const char* label = item == PROGRESS_ITEM_STATUS ? "status" : item == PROGRESS_ITEM_DETAIL ? "detail" : "      ";
  std::printf("  [%3d%%] %s %s\n", position_ * 100 / high_, label, text);
}

void TerminalProgressView::Show() { std::printf("  (the start-up has taken 4 s: the progress dialog shows)\n"); }

void TerminalProgressView::SetTimer(int32_t id, uint32_t intervalMs) {
  timers_[id] = {intervalMs, xGetMilliseconds() + intervalMs};
}

void TerminalProgressView::runTimers() {
  std::vector<int32_t> due;
  // The signed difference stays right when the millisecond counter wraps. Ids are collected first,
  // since OnTimer may set or kill timers and so change the map being walked.
  for (auto& [id, timer] : timers_)
    if (static_cast<int32_t>(xGetMilliseconds() - timer.deadline) >= 0) due.push_back(id);
  for (int32_t id : due) {
    auto found = timers_.find(id);
    if (found == timers_.end()) continue;
    // Renewed before the call, so a new interval set inside OnTimer is not overwritten.
    found->second.deadline = xGetMilliseconds() + found->second.interval;
    dialog_.OnTimer(id);
  }
}
