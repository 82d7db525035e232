#include "core/Updater.h"

#include "core/ShellCore.h"
#include "core/ShellLog.h"
#include "core/ShellStrings.h"
#include "core/ZEVdownloadMgr.h"
#include "plat/queue.h"

namespace shell {

Updater::Updater(std::unique_ptr<DownloadProgressView> progressView, ErrorViewFactory errorView)
    : pendingView_(std::move(progressView)), errorView_(std::move(errorView)) {}

Updater::~Updater() { Stop(); }

bool Updater::Init(int& error) {
  downloadMgr_ = std::make_unique<ZEVdownloadMgr>(*this);
  progress_ = std::make_unique<DownloadProgressDlg>(std::move(pendingView_));
  if (!downloadMgr_ || !progress_) return error = 9000, false;
  if (!progress_->Create(ShellGetWindow())) return error = 9002, false;
  if (downloadMgr_->Init() != 0) return error = 9005, false;
  error = 0;
  return true;
}

void Updater::Stop() {
  if (downloadMgr_) {
    downloadMgr_->ZEVworkerThread::Stop(1000);
    if (downloadMgr_->BodyRunning()) {
      // A run held up past its stop (the error box is still open) keeps
      // using the manager and the dialog: they are left to the process's
      // end rather than freed under it.
      WriteShellLog("The downloads did not stop in time; their state is kept until the shell ends.");
      (void)downloadMgr_.release();
      (void)progress_.release();
      return;
    }
    downloadMgr_.reset();
  }
  progress_.reset();
}

void Updater::AddUpdateServer(const zevauth::ServerAddress& server) {
  if (downloadMgr_) downloadMgr_->AddUpdateServer(server);
}

void Updater::SetUpdateBase(const std::string& base) {
  if (downloadMgr_) downloadMgr_->SetUpdateBase(base);
}

void Updater::QueueFile(const FileListEntry& entry) {
  if (!downloadMgr_) return;
  if (entry.FirstStage()) downloadMgr_->QueueFirstStage(entry);
  else if (entry.Background()) downloadMgr_->QueueBackground(entry);
  else downloadMgr_->QueueRequired(entry);
}

bool Updater::StartDownloads() { return downloadMgr_ && downloadMgr_->Start(); }

void Updater::SetStatus(const std::string& line1, const std::string& line2) {
  {
    std::lock_guard<std::mutex> guard(statusLock_);
    status1_ = line1;
    if (!line2.empty()) status2_ = line2;
  }
  if (progress_) progress_->SetStatus(line1, line2);
}

std::string Updater::StatusLine1() const {
  std::lock_guard<std::mutex> guard(statusLock_);
  return status1_;
}

void Updater::SetDetail(const std::string& text) {
  if (progress_) progress_->SetDetail(text);
}

void Updater::StartProgress(uint32_t range, const std::string& text, bool showCancel) {
  if (progress_) progress_->StartProgress(range, text, showCancel);
}

void Updater::UpdateProgress(uint32_t transferred, uint32_t expanded) {
  if (progress_) progress_->UpdateProgress(transferred, expanded);
}

void Updater::EndProgress() {
  if (!progress_) return;
  progress_->SetDetail("");
  progress_->ShowProgressBar(false);
  progress_->ShowCancel(false);
}

bool Updater::ShouldContinue() { return !progress_ || progress_->GoOn(); }

void Updater::FileInstalled(const FileListEntry& entry) { ShellSignalFileEntry(entry); }

void Updater::OnDownloadsFinished(bool ok) {
  RefreshStatus();
  if (ok) downloadsDone_ = true;
  // A window gone has no one left to tell (the shell is ending); a full
  // queue means the shell is stuck, and the log says why it waits.
  const plat::HWND window = ShellGetWindow();
  const plat::UINT notice = ok ? WM_SHELL_DOWNLOADS_DONE : WM_SHELL_QUIT;
  if (window && !plat::postMessage(window, notice, 0, reinterpret_cast<plat::LPARAM>(this)))
    WriteShellLog("The end of the downloads could not be passed to the shell window.");
}

void Updater::ShowErrors(const std::vector<DownloadErrorRecord>& errors) {
  ZEVdownloadErrDlg dialog(errors, ShellGetWindow(), errorView_ ? errorView_() : nullptr);
  dialog.DoModal();
}

std::string Updater::StatusText() const {
  if (authenticating_) return LoadShellString(188);
  if (ShellIsLoggedIn()) return std::string();
  if (processing_) return LoadShellString(192);
  return LoadShellString(153);
}

void Updater::RefreshStatus() { SetStatus(StatusText(), std::string()); }

void Updater::SetAuthenticating(bool authenticating) {
  // The status line follows the login state only while it shows a
  // login-state text; a text other steps put there stays.
  if (StatusLine1() == StatusText()) {
    authenticating_ = authenticating;
    RefreshStatus();
  } else {
    authenticating_ = authenticating;
  }
  if (!processingSeen_) {
    processingSeen_ = true;
    if (StatusLine1() == StatusText()) {
      processing_ = true;
      RefreshStatus();
    } else {
      processing_ = true;
    }
  }
}

}  // namespace shell
