#pragma once
// Updater: the shell's one front for bringing the service's files up to
// date and for the start-up status window. It owns the download manager
// and the progress dialog; the download manager reports progress and the
// outcome through it; the login and game-login threads show what the shell
// is doing through its status line.
//
// Threads: the status and progress calls come from the main, download,
// login and game-login threads and only reach the dialog's view; the
// outcome is posted to the hidden shell window.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ServerAddress.h"
#include "core/DownloadErrorRecord.h"
#include "core/DownloadProgressDlg.h"
#include "core/FileListEntry.h"
#include "core/ZEVdownloadErrDlg.h"
#include "core/ZEVexpandMgr.h"

namespace shell {

class ZEVdownloadMgr;

class Updater : public ExpansionHost {
 public:
  using ErrorViewFactory = std::function<std::unique_ptr<DownloadErrorView>()>;

  // The views default to the headless progress view and the error box.
  explicit Updater(std::unique_ptr<DownloadProgressView> progressView = nullptr, ErrorViewFactory errorView = nullptr);
  ~Updater() override;
  Updater(const Updater&) = delete;
  Updater& operator=(const Updater&) = delete;

  // Makes the download manager and the dialog: 0 and true, or 9000 (not
  // made), 9002 (no dialog window), 9005 (the manager's Init failed).
  bool Init(int& error);
  // Replaces the error view's factory (before the downloads start).
  void SetErrorViewFactory(ErrorViewFactory errorView) { errorView_ = std::move(errorView); }
  void Stop();

  void AddUpdateServer(const zevauth::ServerAddress& server);
  void SetUpdateBase(const std::string& base);
  // First-stage entries, else background ones, else required ones.
  void QueueFile(const FileListEntry& entry);
  bool StartDownloads();
  bool DownloadsDone() const { return downloadsDone_; }

  void SetStatus(const std::string& line1, const std::string& line2);
  void SetDetail(const std::string& text);
  void StartProgress(uint32_t range, const std::string& text, bool showCancel);
  void UpdateProgress(uint32_t transferred, uint32_t expanded);
  // Empties the detail line, hides the bar and Cancel.
  void EndProgress();
  bool ShouldContinue() override;
  void FileInstalled(const FileListEntry& entry) override;

  // The download manager's outcome: status refreshed, then WM_SHELL_DOWNLOADS_DONE
  // (downloads done set first) or WM_SHELL_QUIT posted to the hidden window.
  void OnDownloadsFinished(bool ok);
  // The error dialog, modal over the hidden window.
  void ShowErrors(const std::vector<DownloadErrorRecord>& errors);

  std::string StatusText() const;
  void RefreshStatus();
  void SetAuthenticating(bool authenticating);
  std::string StatusLine1() const;

  ZEVdownloadMgr* DownloadManager() { return downloadMgr_.get(); }
  DownloadProgressDlg* ProgressDialog() { return progress_.get(); }

 private:
  std::unique_ptr<DownloadProgressView> pendingView_;
  ErrorViewFactory errorView_;
  std::unique_ptr<ZEVdownloadMgr> downloadMgr_;
  std::unique_ptr<DownloadProgressDlg> progress_;
  mutable std::mutex statusLock_;
  std::string status1_, status2_;
  std::atomic<bool> downloadsDone_{false};
  std::atomic<bool> authenticating_{false};
  std::atomic<bool> processing_{false};
  bool processingSeen_ = false;
};

}  // namespace shell
