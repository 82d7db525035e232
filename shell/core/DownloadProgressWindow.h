#pragma once
// DialogProgressView: dialog 101 as the start-up status window, made a child
// of the shell's hidden window, which takes its size and becomes visible.
// Made and destroyed on the main thread; the updates may come from any
// thread and are sent with a 500 ms time-out that gives up on a hung window.

#include <atomic>
#include <functional>

#include "core/DownloadProgressView.h"
#include "plat/cursor.h"
#include "plat/dialog.h"
#include "plat/window.h"

namespace shell {

class DialogProgressView : public DownloadProgressView {
 public:
  DialogProgressView() = default;
  ~DialogProgressView() override;

  bool Create(plat::HWND hiddenWindow) override;
  void Destroy() override;
  void SetText(int control, const std::string& text) override;
  void Show(int control, bool show) override;
  void SetRange(uint32_t range) override;
  void SetPosition(uint32_t position) override;
  void FitLinesToCancel(bool cancelShown) override;
  void SetCommandHandler(std::function<void(int control)> handler) override { handler_ = std::move(handler); }

  plat::HWND Window() const { return dialog_; }

 private:
  static plat::INT_PTR DialogProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
  static plat::LRESULT HomeButtonProc(plat::HWND button, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
  // A request handled on the dialog's own thread.
  void SendToDialog(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
  void FitLines(bool cancelShown);

  std::atomic<plat::HWND> dialog_{nullptr};
  std::function<void(int control)> handler_;
  plat::WNDPROC homePrevProc_ = nullptr;
  plat::HCURSOR handCursor_ = nullptr;
};

}  // namespace shell
