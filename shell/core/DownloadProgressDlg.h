#pragma once
// DownloadProgressDlg: the start-up status window's logic: three text lines,
// the progress bar with its estimate, Cancel with its confirmation and the
// home-page button. Its window is a DownloadProgressView (the dialog 101 in
// DownloadProgressWindow.h).
//
// Threads: made on the main thread; the updates come from the download
// manager's, the login and the game-login threads and only reach the view.
// The go-on flag is written by the thread that handles Cancel and read by
// the workers.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/DownloadProgressView.h"
#include "plat/types.h"

namespace shell {

class DownloadProgressDlg {
 public:
  using Clock = std::function<uint32_t()>;

  // The view defaults to a HeadlessProgressView (the program passes the
  // dialog, DialogProgressView); the clock to plat's tick.
  explicit DownloadProgressDlg(std::unique_ptr<DownloadProgressView> view = nullptr, Clock clock = nullptr);
  ~DownloadProgressDlg();

  bool Create(plat::HWND hiddenWindow);
  void SetStatus(const std::string& line1, const std::string& line2);
  void SetDetail(const std::string& text);
  void StartProgress(uint32_t range, const std::string& text, bool showCancel);
  // Transferred and expanded bytes; at most one update per 500 ms.
  void UpdateProgress(uint32_t transferred, uint32_t expanded);
  void ShowProgressBar(bool show);
  void ShowCancel(bool show);
  bool GoOn() const { return goOn_; }

  // Cancel pressed: asks (string 175, Yes/No); Yes stops the work.
  void OnCancel();
  // The home-page button: the service's home page in the browser.
  void OnHomeButton();

  DownloadProgressView& View() { return *view_; }

  // The estimate line for elapsed and position against range: string 172,
  // ": ", minutes and " min ", rounded seconds and " sec"; empty when there
  // is nothing to say yet.
  static std::string EstimateText(uint32_t elapsed, uint32_t position, uint32_t range);
  // The bar's position for transferred T, expanded E and range R.
  static uint32_t PositionFor(uint32_t transferred, uint32_t expanded, uint32_t range);

 private:
  std::unique_ptr<DownloadProgressView> view_;
  Clock clock_;
  uint32_t startTick_ = 0;
  uint32_t lastUpdateTick_ = 0;
  uint32_t range_ = 0;
  std::atomic<bool> goOn_{true};
};

}  // namespace shell
