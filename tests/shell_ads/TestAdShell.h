#pragma once
// A stand-in for the shell as the ads see it: a hidden window of its own on
// the thread that made it, the shell.cfg values a test sets, a cookie store,
// the ad callback (recording every offer and handing banners to the hook, as
// the application does) and the click-through (recorded, then started).

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "ads/AdHook.h"
#include "ads/AdLinkThread.h"
#include "ads/AdMessages.h"
#include "ads/AdShell.h"
#include "plat/clock.h"
#include "plat/queue.h"
#include "plat/window.h"

namespace shell_ads_test {

struct Offer {
  std::string file, link;
  uint32_t tick = 0;
  uint32_t failures = 0;  // the manager's failure count as it made the offer
};

// The shell as the ads see it. Its hidden window lives on the thread that
// made it, which must pump (Pump, PumpUntil) for timers and banners.
class TestAdShell : public shell::ads::AdShell {
 public:
  TestAdShell() {
    plat::WindowClass wc;
    wc.windowProc = &TestAdShell::Proc;
    wc.className = "ZevAdTestShell";
    (void)plat::registerClass(wc);
    window_ = plat::createWindow(0, wc.className, "ZEVshell 1.0", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                 nullptr);
    plat::setWindowLongPtr(window_, plat::GWL_USERDATA, reinterpret_cast<plat::LONG_PTR>(this));
  }
  ~TestAdShell() override {
    if (plat::isWindow(window_)) plat::destroyWindow(window_);
  }

  plat::HWND HiddenWindow() override { return window_; }
  std::string UserAgent() override { return "ZEVshell 1.0"; }
  shell::ads::AdShellConfig Config() override { return config; }
  shell::ads::CookieStore& Cookies() override { return cookies; }
  int OfferSponsorAd(const std::string& file, const std::string& link, const std::string& third) override {
    {
      std::lock_guard<std::mutex> hold(lock_);
      offers_.push_back({file, link, plat::tickCount(), failuresNow ? failuresNow() : 0});
    }
    // As the application does once the sponsor is settled: banners go to the hook.
    if (hook && file.find(".swf") == std::string::npos) hook->QueueAd(file, link, third);
    return 0;
  }
  void OpenAdLink(const std::string& link) override {
    {
      std::lock_guard<std::mutex> hold(lock_);
      clicked_.push_back(link);
    }
    shell::ads::StartAdLinkThread(*this, link, clickLimits);
  }

  // Read at each offer, on the manager's thread (set before it starts).
  std::function<uint32_t()> failuresNow;

  std::vector<Offer> Offers() const {
    std::lock_guard<std::mutex> hold(lock_);
    return offers_;
  }
  std::vector<std::string> Clicked() const {
    std::lock_guard<std::mutex> hold(lock_);
    return clicked_;
  }

  void Pump() {
    plat::MSG msg;
    while (plat::peekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE)) {
      plat::translateMessage(&msg);
      plat::dispatchMessage(&msg);
    }
  }
  // Pumps the thread's messages until done holds, for at most seconds.
  bool PumpUntil(const std::function<bool()>& done, double seconds = 20) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
      Pump();
      if (done()) return true;
      if (std::chrono::steady_clock::now() > end) return false;
      plat::waitForMessage(10);
    }
  }

  shell::ads::AdShellConfig config;
  shell::ads::CookieStore cookies;
  shell::ads::AdHook* hook = nullptr;
  shell::ads::AdExchange::Limits clickLimits{shell::ads::ZEVcookieMgr::kMaxReplyBytes, 2000, 1500, 10};

 private:
  static plat::LRESULT Proc(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    auto* self = reinterpret_cast<TestAdShell*>(plat::getWindowLongPtr(hwnd, plat::GWL_USERDATA));
    if (self && message == shell::ads::WM_SHELL_SHOW_AD) {
      if (self->hook) self->hook->ShowQueuedAd();
      return 0;
    }
    return plat::defWindowProc(hwnd, message, wParam, lParam);
  }

  plat::HWND window_ = nullptr;
  mutable std::mutex lock_;
  std::vector<Offer> offers_;
  std::vector<std::string> clicked_;
};

// Short waits for the tests; the frequency's second is 20 ms.
inline shell::ads::ZEVadMgr::Timings FastTimings() {
  shell::ads::ZEVadMgr::Timings t;
  t.connectTimeout = 2000;
  t.inactivity = 1500;
  t.openPause = 10;
  t.roundPause = 100;
  t.retryPause = 50;
  t.perFrequencySecond = 20;
  return t;
}

}  // namespace shell_ads_test
