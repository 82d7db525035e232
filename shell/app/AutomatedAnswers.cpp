#include "app/AutomatedAnswers.h"

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

#include "core/ShellCore.h"
#include "core/ShellLog.h"
#include "plat/msgbox.h"
#include "plat/thread.h"

namespace shell {
namespace {

constexpr plat::DWORD kAnswerPollMs = 100;

// The boxes waiting for a line of the script, by serial: each has a reader
// that ends when its box closes.
std::mutex waitingLock;
std::map<uint64_t, std::shared_ptr<std::atomic<bool>>> waiting;

}  // namespace

void AutomatedDownloadErrorView::RunModal(plat::HWND, const DownloadErrorContent&) {
  bool announced = false;
  while (!IsQuitting()) {
    if (std::optional<DialogAnswer> answer = automation_->TakeDialogAnswer(ZEVdownloadErrDlg::kDialogId)) {
      WriteShellLog("Download error dialog: the automation presses " + std::to_string(answer->press) + ".");
      return;
    }
    if (!announced) {
      WriteShellLog("Dialog " + std::to_string(ZEVdownloadErrDlg::kDialogId) +
                    " waits for an answer from the automation.");
      announced = true;
    }
    plat::sleepMilliseconds(kAnswerPollMs);
  }
}

void AnswerMessageBoxesFromScript(std::shared_ptr<ShellAutomation> automation) {
  // The box is still shown as before (a drawn one where there is a display).
  auto shown = std::make_shared<plat::MessageBoxPresenter>();
  *shown = plat::setMessageBoxPresenter([automation, shown](const plat::MessageBoxRecord& record) {
    if (*shown) (*shown)(record);
    std::lock_guard guard(waitingLock);
    if (!record.open) {
      if (const auto it = waiting.find(record.serial); it != waiting.end()) {
        it->second->store(true);
        waiting.erase(it);
      }
      return;
    }
    auto closed = std::make_shared<std::atomic<bool>>(false);
    waiting[record.serial] = closed;
    const uint64_t serial = record.serial;
    std::thread([automation, closed, serial] {
      while (!closed->load()) {
        if (const std::optional<int> answer = automation->TakeMessageBoxAnswer()) {
          plat::answerMessageBox(serial, *answer);
          return;
        }
        plat::sleepMilliseconds(kAnswerPollMs);
      }
    }).detach();
  });
}

}  // namespace shell
