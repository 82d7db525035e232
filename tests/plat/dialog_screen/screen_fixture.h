#pragma once
// A fixture for dialogs on a real screen: a private X server, the SDL2
// backend chosen for this process, and the screen read back as pixels.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "XServer.h"
#include "plat/display.h"
#include "plat/window.h"

namespace dialog_test {

class DialogScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    // The backend is chosen once per process (ctest runs each case in its own).
    static bool used = false;
    if (used) GTEST_SKIP() << "one case per process: run it alone";
    used = true;
    if (!zevtest::XServer::toolsPresent() || !x.start(640, 480)) GTEST_SKIP() << "no Xvfb, xdotool or import";
    setenv("ZEV_DISPLAY", "sdl", 1);
    if (std::string(plat::activeDisplayBackend().name()) != "sdl") GTEST_SKIP() << "built without SDL2";
  }
  void TearDown() override { plat::activeDisplayBackend().shutdown(2000); }

  // The window's client area as the screen shows it, against a golden of
  // the client area (as the headless display reads a window): every pixel
  // differing is counted (a missing golden fails).
  struct ScreenComparison {
    bool read = false;
    size_t differing = 0;
    std::string detail;
  };
  ScreenComparison compareScreenWith(plat::HWND hwnd, const std::string& goldenPath, bool keepFailure) {
    ScreenComparison result;
    std::vector<uint32_t> golden;
    int gw = 0, gh = 0;
    if (!plat::loadPng(goldenPath, &golden, &gw, &gh)) {
      result.detail = "cannot read golden " + goldenPath;
      return result;
    }
    plat::RECT r;
    plat::POINT origin{0, 0};
    std::vector<uint32_t> screen;
    int sw = 0, sh = 0;
    if (!plat::getClientRect(hwnd, &r) || !plat::clientToScreen(hwnd, &origin) || !x.screenshot(&screen, &sw, &sh)) {
      result.detail = "no screenshot";
      return result;
    }
    r = plat::RECT{origin.x, origin.y, origin.x + r.right, origin.y + r.bottom};
    if (r.right - r.left != gw || r.bottom - r.top != gh || r.left < 0 || r.top < 0 || r.right > sw ||
        r.bottom > sh) {
      result.detail = "client area of " + std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top) +
                      " at " + std::to_string(r.left) + "," + std::to_string(r.top) + ", golden " +
                      std::to_string(gw) + "x" + std::to_string(gh);
      return result;
    }
    result.read = true;
    std::vector<uint32_t> shown(static_cast<size_t>(gw) * gh);
    for (int y = 0; y < gh; ++y)
      for (int px = 0; px < gw; ++px) {
        const uint32_t seen = screen[static_cast<size_t>(r.top + y) * sw + r.left + px] & 0xFFFFFF;
        shown[static_cast<size_t>(y) * gw + px] = seen;
        if (seen != (golden[static_cast<size_t>(y) * gw + px] & 0xFFFFFF)) ++result.differing;
      }
    if (result.differing) {
      result.detail = std::to_string(result.differing) + " pixel(s) differ";
      if (keepFailure) {
        std::string failed = goldenPath.substr(0, goldenPath.size() - 4) + "-SCREEN-FAILED.png";
        if (plat::savePng(failed, shown.data(), gw, gh, gw * 4)) result.detail += "; wrote " + failed;
      }
    }
    return result;
  }

  zevtest::XServer x;
};

}  // namespace dialog_test
