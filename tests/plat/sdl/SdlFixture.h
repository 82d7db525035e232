#pragma once
// A fixture for the SDL2 backend's tests: a private X server, the backend
// chosen for this process, and a window procedure that records what arrives.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "ChildProgram.h"
#include "WindowManager.h"
#include "XServer.h"
#include "plat/clock.h"
#include "plat/display.h"
#include "plat/queue.h"
#include "plat/window.h"

namespace plat::test {

using zevtest::ChildProgram;
using zevtest::StartWindowManager;
using zevtest::WindowManagerPresent;
using zevtest::programOutput;
using zevtest::runProgram;
using zevtest::waitUntil;
using zevtest::XServer;

struct Seen {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD inputState;
};

class Recorder {
 public:
  static Recorder& instance() {
    static Recorder recorder;
    return recorder;
  }
  void add(const Seen& seen) {
    std::lock_guard guard(lock_);
    seen_.push_back(seen);
  }
  std::vector<Seen> all() {
    std::lock_guard guard(lock_);
    return seen_;
  }
  std::vector<Seen> of(UINT message) {
    std::vector<Seen> out;
    for (const Seen& s : all())
      if (s.message == message) out.push_back(s);
    return out;
  }
  void clear() {
    std::lock_guard guard(lock_);
    seen_.clear();
  }

 private:
  std::mutex lock_;
  std::vector<Seen> seen_;
};

// Records input, activation, scrolling and closing; the rest goes to the default.
inline LRESULT recordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN: case WM_KEYUP: case WM_SYSKEYDOWN: case WM_SYSKEYUP: case WM_CHAR:
    case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_RBUTTONDOWN: case WM_MBUTTONDOWN: case WM_MBUTTONUP:
    case WM_MOUSEWHEEL: case WM_ACTIVATE: case WM_CLOSE: case WM_VSCROLL: case WM_HSCROLL: case WM_SYSCOMMAND:
      Recorder::instance().add(Seen{hwnd, message, wParam, lParam, 0});
      break;
    default:
      break;
  }
  if (message == WM_CLOSE) return 0;  // the tests close their windows themselves
  return defWindowProc(hwnd, message, wParam, lParam);
}

class SdlDisplay : public ::testing::Test {
 protected:
  // windowManager: a desktop's window manager (openbox) runs on the screen
  // before the backend starts, as it would under a user's session.
  void startScreen(int width, int height, bool windowManager = false) {
    // The backend lives once per process (ctest runs each case in its own).
    if (usedOnce()) GTEST_SKIP() << "one case per process: run it alone";
    usedOnce() = true;
    if (!x.start(width, height)) GTEST_SKIP() << "no Xvfb";
    if (windowManager) {
      if (!WindowManagerPresent()) GTEST_SKIP() << "no openbox";
      ASSERT_TRUE(StartWindowManager(windowManager_)) << "openbox did not start";
    }
    setenv("ZEV_DISPLAY", "sdl", 1);
    if (std::string(activeDisplayBackend().name()) != "sdl") GTEST_SKIP() << "built without SDL2";
    WindowClass wc;
    wc.className = "SdlTestWindow";
    wc.windowProc = recordingProc;
    registerClass(wc);
    Recorder::instance().clear();
  }
  void SetUp() override { startScreen(640, 480); }
  // The backend lets go of the X server before the server goes, and the
  // window manager before it too.
  void TearDown() override {
    activeDisplayBackend().shutdown(2000);
    windowManager_.stop();
  }

  HWND topLevel(const char* title, DWORD style, int x0, int y0, int w, int h) {
    return createWindow(0, "SdlTestWindow", title, style, x0, y0, w, h, nullptr, nullptr, nullptr, nullptr);
  }

  // Pumps this thread's messages until the condition holds (or the time-out).
  bool pumpUntil(const std::function<bool()>& condition, DWORD timeoutMs = 5000) {
    const DWORD start = tickCount();
    while (!condition()) {
      if (tickCount() - start > timeoutMs) return false;
      MSG msg;
      if (waitForMessage(20)) {
        while (peekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
          translateMessage(&msg);
          dispatchMessage(&msg);
        }
      }
    }
    return true;
  }

  // The screen shows this colour at (x, y), within the time-out.
  bool screenShows(int px, int py, uint32_t colour, int timeoutMs = 5000) {
    return waitUntil([&] {
      std::vector<uint32_t> pixels;
      int w = 0, h = 0;
      return x.screenshot(&pixels, &w, &h) && px < w && py < h &&
             (pixels[static_cast<size_t>(py) * w + px] & 0xFFFFFF) == colour;
    }, timeoutMs);
  }

  static bool& usedOnce() {
    static bool used = false;
    return used;
  }

  XServer x;
  ChildProgram windowManager_;
};

}  // namespace plat::test
