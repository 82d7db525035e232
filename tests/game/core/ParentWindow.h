#pragma once
// The shell's window that hosts the game: a plain top-level window of the
// test's thread.

#include "plat/messages.h"
#include "plat/window.h"

class ParentWindow {
 public:
  ParentWindow() {
    plat::WindowClass windowClass;
    windowClass.windowProc = &plat::defWindowProc;
    windowClass.className = "GameTestParent";
    plat::registerClass(windowClass);
    hwnd_ = plat::createWindow(0, "GameTestParent", "host", plat::WS_OVERLAPPED, 0, 0, 640, 480, nullptr, nullptr,
                               nullptr, nullptr);
  }
  ~ParentWindow() {
    if (hwnd_) plat::destroyWindow(hwnd_);
  }
  plat::HWND hwnd() const { return hwnd_; }

 private:
  plat::HWND hwnd_ = nullptr;
};
