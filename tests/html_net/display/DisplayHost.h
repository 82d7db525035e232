#pragma once
// A test host for the HTML control: a top-level window that stands where the
// shell's main window will, recording the WM_PAGE_LOADED it receives, and a
// message pump that runs until a condition holds (bounded).

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "html/HTMLDisplay.h"
#include "plat/queue.h"
#include "plat/window.h"

namespace html::test {

class DisplayHost {
 public:
  DisplayHost(int width, int height) {
    plat::WindowClass wc;
    wc.windowProc = &DisplayHost::Proc;
    wc.className = "ZevDisplayTestHost";
    (void)plat::registerClass(wc);
    hwnd_ = plat::createWindow(0, wc.className, "host", plat::WS_VISIBLE, 0, 0, width, height, nullptr, nullptr,
                               nullptr, nullptr);
    plat::setWindowLongPtr(hwnd_, plat::GWL_USERDATA, reinterpret_cast<plat::LONG_PTR>(this));
  }
  ~DisplayHost() {
    if (plat::isWindow(hwnd_)) plat::destroyWindow(hwnd_);
    Pump();
  }
  DisplayHost(const DisplayHost&) = delete;
  DisplayHost& operator=(const DisplayHost&) = delete;

  plat::HWND Hwnd() const { return hwnd_; }
  const std::vector<plat::WPARAM>& PageLoads() const { return pageLoads_; }
  // Called inside the WM_PAGE_LOADED handler (before it returns).
  std::function<void(plat::WPARAM)> onPageLoaded;

  // Dispatches what is queued now.
  void Pump() {
    plat::MSG msg;
    while (plat::peekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE)) {
      plat::translateMessage(&msg);
      plat::dispatchMessage(&msg);
    }
  }
  // Pumps until `done` holds, for at most `seconds`.
  bool PumpUntil(const std::function<bool()>& done, double seconds = 20) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
      Pump();
      if (done()) return true;
      if (std::chrono::steady_clock::now() > end) return false;
      plat::waitForMessage(20);
    }
  }
  // Pumps until `count` pages have loaded.
  bool WaitForPages(size_t count, double seconds = 20) {
    return PumpUntil([&] { return pageLoads_.size() >= count; }, seconds);
  }

 private:
  static plat::LRESULT Proc(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    auto* self = reinterpret_cast<DisplayHost*>(plat::getWindowLongPtr(hwnd, plat::GWL_USERDATA));
    if (self && message == WM_PAGE_LOADED) {
      self->pageLoads_.push_back(wParam);
      if (self->onPageLoaded) self->onPageLoaded(wParam);
      return 0;
    }
    return plat::defWindowProc(hwnd, message, wParam, lParam);
  }

  plat::HWND hwnd_ = nullptr;
  std::vector<plat::WPARAM> pageLoads_;
};

}  // namespace html::test
