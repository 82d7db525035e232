#pragma once
// The automation's answers to what the shell core shows on its own: the
// download error dialog (dialog 141, answered by a "dialog 141 press ID"
// line) and message boxes that open before their "msgbox" line was written
// (the script is read again while they wait). Without them a scripted run
// would wait for good on a box nobody sees.
#include <memory>

#include "app/ShellAutomation.h"
#include "core/ZEVdownloadErrDlg.h"

namespace shell {

class AutomatedDownloadErrorView : public DownloadErrorView {
 public:
  explicit AutomatedDownloadErrorView(std::shared_ptr<ShellAutomation> automation)
      : automation_(std::move(automation)) {}
  // Waits for the script's answer (or the quit), reading the script again.
  void RunModal(plat::HWND owner, const DownloadErrorContent& content) override;

 private:
  std::shared_ptr<ShellAutomation> automation_;
};

// Makes every message box that opens without a queued answer wait for the
// script's next "msgbox" line.
void AnswerMessageBoxesFromScript(std::shared_ptr<ShellAutomation> automation);

}  // namespace shell
