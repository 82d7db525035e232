#pragma once
// A stand-in for dialog 2001: a real (hidden) window of the test's thread
// that records what the dialog logic sets, with timers that run on the
// library clock when the test calls runTimers().

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "duvo/core/xClock.h"
#include "game/StartupProgressDialog.h"
#include "game/StartupProgressView.h"
#include "plat/messages.h"
#include "plat/window.h"

class FakeProgressView : public StartupProgressView {
 public:
  static FakeProgressView* last;  // the view made most recently (null once destroyed)

  FakeProgressView(plat::HWND parent, StartupProgressDialog& dialog) : dialog_(dialog) {
    plat::WindowClass windowClass;
    windowClass.windowProc = &plat::defWindowProc;
    windowClass.className = "FakeStartupProgress";
    plat::registerClass(windowClass);  // a second registration fails harmlessly
    window_ = plat::createWindow(0, "FakeStartupProgress", "Startup Progress", plat::WS_POPUP, 0, 0, 376, 146, parent,
                                 nullptr, nullptr, nullptr);
    last = this;
  }
  ~FakeProgressView() override {
    if (window_) plat::destroyWindow(window_);
    if (last == this) last = nullptr;
  }

  static std::unique_ptr<StartupProgressView> Make(plat::HWND parent, StartupProgressDialog& dialog) {
    auto view = std::make_unique<FakeProgressView>(parent, dialog);
    dialog.OnInitDialog(view->Window());
    return view;
  }

  plat::HWND Window() const override { return window_; }
  void SetItemText(int32_t item, const char* text) override {
    texts[item] = text;
    ++textSets[item];
  }
  void SetBarRange(int32_t low, int32_t high) override {
    barLow = low;
    barHigh = high;
  }
  void SetBarPosition(int32_t position) override {
    barPosition = position;
    positions.push_back(position);
  }
  void EnableItem(int32_t item, bool enable) override { enabled[item] = enable; }
  void FocusItem(int32_t item) override { focused = item; }
  void Show() override { visible = true; }
  void Hide() override { visible = false; }
  void SetTimer(int32_t id, uint32_t intervalMs) override { timers[id] = {intervalMs, xGetMilliseconds() + intervalMs}; }
  void KillTimer(int32_t id) override { timers.erase(id); }
  void Destroy() override {
    destroyed = true;
    dialog_.OnDestroy();
  }

  // Fires every timer whose time has come (once each per call, as a
  // window timer coalesces).
  void runTimers() {
    std::vector<int32_t> due;
    for (auto& [id, timer] : timers)
      if (static_cast<int32_t>(xGetMilliseconds() - timer.deadline) >= 0) due.push_back(id);
    for (int32_t id : due) {
      auto found = timers.find(id);
      if (found == timers.end()) continue;
      found->second.deadline = xGetMilliseconds() + found->second.interval;
      dialog_.OnTimer(id);
    }
  }
  // Enter or a click on a button, as the dialog manager reports it.
  void press(int32_t item) { dialog_.OnCommand(item); }

  struct Timer {
    uint32_t interval;
    uint32_t deadline;
  };
  std::map<int32_t, std::string> texts;
  std::map<int32_t, int> textSets;
  std::map<int32_t, bool> enabled;
  std::map<int32_t, Timer> timers;
  std::vector<int32_t> positions;
  int32_t barLow = -1, barHigh = -1, barPosition = -1;
  int32_t focused = 0;
  bool visible = true;  // a template is visible until hidden
  bool destroyed = false;

 private:
  StartupProgressDialog& dialog_;
  plat::HWND window_ = nullptr;
};

inline FakeProgressView* FakeProgressView::last = nullptr;
