#pragma once
// The start-up progress dialog as lines on the terminal, for the testbed's
// download run: what the dialog would show, printed when it changes. Its
// timers run on the library clock when runTimers() is called.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "game/StartupProgressDialog.h"
#include "game/StartupProgressView.h"

class TerminalProgressView : public StartupProgressView {
 public:
  explicit TerminalProgressView(StartupProgressDialog& dialog) : dialog_(dialog) {}
  static std::unique_ptr<StartupProgressView> Make(plat::HWND parent, StartupProgressDialog& dialog);

  plat::HWND Window() const override { return nullptr; }
  void SetItemText(int32_t item, const char* text) override;
  void SetBarRange(int32_t low, int32_t high) override { high_ = high > low ? high : low + 1; }
  void SetBarPosition(int32_t position) override { position_ = position; }
  void EnableItem(int32_t, bool) override {}
  void FocusItem(int32_t) override {}
  void Show() override;
  void Hide() override {}
  void SetTimer(int32_t id, uint32_t intervalMs) override;
  void KillTimer(int32_t id) override { timers_.erase(id); }
  void Destroy() override { dialog_.OnDestroy(); }

  void runTimers();

 private:
  struct Timer {
    uint32_t interval;
    uint32_t deadline;
  };
  StartupProgressDialog& dialog_;
  std::map<int32_t, std::string> texts_;
  std::map<int32_t, Timer> timers_;
  int32_t high_ = 100;
  int32_t position_ = 0;
};

// The view made last (the one dialog there is), or null.
TerminalProgressView* CurrentTerminalProgressView();
