#pragma once
// The seam between the download progress dialog's logic
// (DownloadProgressDlg.h) and its window: dialog resource 101 made a child
// of the shell's hidden window, its controls set with a 500 ms time-out.
// DialogProgressView (DownloadProgressWindow.h) is the dialog; the
// HeadlessProgressView keeps what the dialog would show, for tests.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "plat/types.h"

namespace shell {

// The controls of dialog 101.
enum ProgressControl : int {
  kProgressCancel = 2,
  kProgressBar = 1022,
  kProgressStatus2 = 1028,
  kProgressStatus1 = 1031,
  kProgressDetail = 1032,
  kProgressHomeButton = 1040,
};

class DownloadProgressView {
 public:
  virtual ~DownloadProgressView() = default;
  // Makes the dialog inside hiddenWindow (resized to hold it) and shows
  // both; false when the dialog cannot be made.
  virtual bool Create(plat::HWND hiddenWindow) = 0;
  virtual void Destroy() = 0;
  // Any thread; gives up on a control whose thread does not answer in 500 ms.
  virtual void SetText(int control, const std::string& text) = 0;
  virtual void Show(int control, bool show) = 0;
  virtual void SetRange(uint32_t range) = 0;
  virtual void SetPosition(uint32_t position) = 0;
  // Lines 1031 and 1032 end 4 pixels left of Cancel when it is shown, at
  // its right edge when it is hidden.
  virtual void FitLinesToCancel(bool cancelShown) = 0;
  // Who hears the clicks on Cancel and on the home-page button (the
  // control's id); a view without buttons ignores it.
  virtual void SetCommandHandler(std::function<void(int control)> handler) { (void)handler; }
};

// What dialog 101 would show, kept in memory. Thread-safe.
class HeadlessProgressView : public DownloadProgressView {
 public:
  bool Create(plat::HWND hiddenWindow) override;
  void Destroy() override;
  void SetText(int control, const std::string& text) override;
  void Show(int control, bool show) override;
  void SetRange(uint32_t range) override;
  void SetPosition(uint32_t position) override;
  void FitLinesToCancel(bool cancelShown) override;

  std::string Text(int control) const;
  bool Shown(int control) const;
  uint32_t Range() const;
  uint32_t Position() const;
  // Every position set so far, in order.
  size_t PositionUpdates() const;
  bool Created() const;

 private:
  mutable std::mutex mutex_;
  bool created_ = false;
  std::map<int, std::string> texts_;
  std::map<int, bool> shown_;
  uint32_t range_ = 0;
  uint32_t position_ = 0;
  size_t positionUpdates_ = 0;
};

}  // namespace shell
