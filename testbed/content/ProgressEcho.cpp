/*
 * Reads the dialog's controls by polling rather than by notification, so a text that changes twice
 * between two calls is printed once, in its last form.
 */
#include "ProgressEcho.h"

#include <cstdio>

#include "game/startup/StartupProgressDialog.h"
#include "plat/controls.h"
#include "plat/dialog.h"
#include "plat/window.h"

void ProgressEcho::Update(plat::HWND dialog) {
  if (dialog == nullptr || !plat::isWindow(dialog)) return;
  if (!shown_ && plat::isWindowVisible(dialog)) {
    shown_ = true;
    std::printf("  (the start-up has taken 4 s: the progress dialog shows)\n");
  }
  // The third argument picks the end of the range: 1 gives the low end, 0 the high. With 0 to 200
  // and position 50, percent is 25; an empty range counts as 100.
  const auto low = plat::sendDlgItemMessage(dialog, PROGRESS_ITEM_BAR, plat::PBM_GETRANGE, 1, 0);
  const auto high = plat::sendDlgItemMessage(dialog, PROGRESS_ITEM_BAR, plat::PBM_GETRANGE, 0, 0);
  const auto position = plat::sendDlgItemMessage(dialog, PROGRESS_ITEM_BAR, plat::PBM_GETPOS, 0, 0);
  const long long percent = high > low ? (position - low) * 100 / (high - low) : 100;
  for (int item : {PROGRESS_ITEM_STATUS, PROGRESS_ITEM_DETAIL, PROGRESS_ITEM_BYTES, PROGRESS_ITEM_RATE,
                   PROGRESS_ITEM_REMAINING}) {
    const std::string text = plat::getDlgItemText(dialog, item);
    std::string& old = texts_[item];
    if (old == text) continue;
    // An emptied line is remembered though not printed, so the same text prints again when it
    // returns.
    old = text;
    if (text.empty()) continue;
    const char* label = item == PROGRESS_ITEM_STATUS ? "status" : item == PROGRESS_ITEM_DETAIL ? "detail" : "      ";
    std::printf("  [%3lld%%] %s %s\n", percent, label, text.c_str());
  }
}
