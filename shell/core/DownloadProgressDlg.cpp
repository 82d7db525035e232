/*
 * Turns the byte counts of a running download into the status window's texts, bar position and
 * time estimate, and keeps the flag that lets the work go on. StartProgress has to come before
 * UpdateProgress, which scales by the range and measures from the start tick set there. Clicks
 * come back from the view through the command handler, and a confirmed Cancel only clears the
 * flag: the work stops when its thread next looks at GoOn.
 */
#include "core/DownloadProgressDlg.h"

#include <algorithm>

#include "core/BrowserLinks.h"
#include "core/ShellMessageBox.h"
#include "core/ShellStrings.h"
#include "plat/clock.h"
#include "plat/messages.h"

namespace shell {
namespace {

constexpr uint32_t kUpdateInterval = 500;

}  // namespace

DownloadProgressDlg::DownloadProgressDlg(std::unique_ptr<DownloadProgressView> view, Clock clock)
    : view_(view ? std::move(view) : std::make_unique<HeadlessProgressView>()),
      clock_(clock ? std::move(clock) : Clock([] { return plat::tickCount(); })) {
  view_->SetCommandHandler([this](int control) {
    if (control == kProgressCancel) OnCancel();
    if (control == kProgressHomeButton) OnHomeButton();
  });
}

DownloadProgressDlg::~DownloadProgressDlg() { view_->Destroy(); }

bool DownloadProgressDlg::Create(plat::HWND hiddenWindow) {
  if (!view_->Create(hiddenWindow)) return false;
  view_->Show(kProgressBar, false);
  view_->Show(kProgressCancel, false);
  view_->FitLinesToCancel(false);
  return true;
}

void DownloadProgressDlg::SetStatus(const std::string& line1, const std::string& line2) {
  view_->SetText(kProgressStatus1, line1);
  // An empty second line leaves the earlier text standing instead of clearing it.
  if (!line2.empty()) view_->SetText(kProgressStatus2, line2);
}

void DownloadProgressDlg::SetDetail(const std::string& text) { view_->SetText(kProgressDetail, text); }

void DownloadProgressDlg::StartProgress(uint32_t range, const std::string& text, bool showCancel) {
  view_->SetText(kProgressDetail, text);
  ShowCancel(showCancel);
  ShowProgressBar(true);
  // Zero stands for no update yet, so the first UpdateProgress is not held back by the interval.
  lastUpdateTick_ = 0;
  goOn_ = true;
  range_ = range;
  view_->SetRange(range);
  view_->SetPosition(0);
  startTick_ = clock_();
}

void DownloadProgressDlg::ShowProgressBar(bool show) { view_->Show(kProgressBar, show); }

void DownloadProgressDlg::ShowCancel(bool show) {
  view_->Show(kProgressCancel, show);
  view_->FitLinesToCancel(show);
}

uint32_t DownloadProgressDlg::PositionFor(uint32_t transferred, uint32_t expanded, uint32_t range) {
  const double t = transferred, e = expanded, d = range;
  // Transfer counts for a third of the bar while nothing is expanded; the
  // bar is full once everything is transferred and expanded.
  const double r = expanded == 0 ? 0.5 : std::min(t / e, 0.5);
  // Keeps the division below from dividing by zero when range and transferred are both 0.
  if (d + r * t <= 0) return 0;
  // With range 3000, 1000 transferred and 2000 expanded, r is 0.5 and the position is 3000 * 2500
  // / 3500, cut to 2142.
  return static_cast<uint32_t>(d * (e + r * t) / (d + r * t));
}

std::string DownloadProgressDlg::EstimateText(uint32_t elapsed, uint32_t position, uint32_t range) {
  if (elapsed <= 2000) return {};
  // Assumes the rest goes at the average speed so far. Position 250 of 1000 after 30000 ms gives a
  // total of 120000, so 90000 ms are left and the text ends in "1 min 30 sec". Position 0 counts
  // as 1 to avoid dividing by zero.
  const double total = double(range) * elapsed / (position > 0 ? position : 1);
  const double left = total - elapsed;
  // The cap keeps the value within what uint32_t can hold before the cast.
  const uint32_t remaining = left > 0 ? static_cast<uint32_t>(std::min(left, 4e9)) : 0;
  uint32_t minutes = remaining / 60000;
  const uint32_t seconds = (remaining / 1000) % 60;
  uint32_t shownSeconds;
  // Rounds to tens: 44 gives 40 and 45 gives 50. Below 5 it shows 5 rather than nothing, and from
  // 55 it carries into the minutes, so 1:57 becomes 2 min.
  if (seconds < 5) shownSeconds = 5;
  else if (seconds >= 55) shownSeconds = 0, ++minutes;
  else shownSeconds = (seconds + 5) / 10 * 10;
  std::string text = LoadShellString(172) + ": ";
  if (minutes != 0) text += std::to_string(minutes) + " min ";
  // Seconds are not worth showing beyond two minutes.
  if (shownSeconds != 0 && minutes < 2) text += std::to_string(shownSeconds) + " sec";
  return text;
}

void DownloadProgressDlg::UpdateProgress(uint32_t transferred, uint32_t expanded) {
  const uint32_t now = clock_();
  // The unsigned difference stays right when the tick counter wraps past zero.
  if (lastUpdateTick_ != 0 && now - lastUpdateTick_ < kUpdateInterval) return;
  // A real tick of 0 is stored as 1, because 0 would read as no update yet.
  lastUpdateTick_ = now == 0 ? 1 : now;
  if (now < 5000) startTick_ = 0;
  const uint32_t position = PositionFor(transferred, expanded, range_);
  const uint32_t shownExpanded = std::min(expanded, range_);
  view_->SetText(kProgressStatus1, LoadShellString(173) + ": " + std::to_string(transferred / 1024) + "K  " +
                                       LoadShellString(174) + ": " + std::to_string(shownExpanded / 1024) + "K");
  if (transferred > 0) {
    const std::string estimate = EstimateText(now - startTick_, position, range_);
    if (!estimate.empty()) view_->SetText(kProgressStatus2, estimate);
  }
  view_->SetPosition(position);
}

void DownloadProgressDlg::OnCancel() {
  const std::string question = LoadShellString(175);
  // The question is passed as an argument, so a percent sign in it is not taken for a format.
  if (ShellMessageBox(plat::MB_YESNO, kMessageQuery, "%s", question.c_str()) == plat::IDYES) goOn_ = false;
}

void DownloadProgressDlg::OnHomeButton() { OpenHomePage(nullptr); }

}  // namespace shell
