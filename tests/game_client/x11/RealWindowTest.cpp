// The game in a real window: Zantor.so hosted in a window of a real X
// server (Xvfb, started and stopped here by its id) through the SDL2 display
// backend, against the whole testbed. The player clicks with xdotool as a
// person would: "Let Me Choose a Room", Continue, the row of "Linked Room",
// Continue; the room's bot on the other server accepts the player. The
// screen is read back with ImageMagick's import (screenshots are kept in the
// test's folder). Skipped when Xvfb, xdotool, import or the SDL2 backend is
// missing.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "GameTestbed.h"
#include "Programs.h"
#include "XServer.h"
#include "game/ClientDLL.h"
#include "plat/display.h"
#include "plat/messages.h"
#include "plat/module.h"
#include "plat/queue.h"
#include "plat/window.h"

namespace {

const char* queryValue(const char* name) { return std::string(name) == "age" ? "30" : "77"; }
uint32_t transformValue(uint32_t value) { return value; }

bool pumpUntil(const std::function<bool()>& done, int ms) {
  return zevtest::waitUntil(
      [&] {
        plat::MSG msg;
        while (plat::peekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE)) plat::dispatchMessage(&msg);
        return done();
      },
      ms);
}

void pumpFor(int ms) { pumpUntil([] { return false; }, ms); }

int click(int x, int y) {
  return zevtest::runProgram({"/usr/bin/xdotool", "search", "--onlyvisible", "--name", "ZantorX", "mousemove",
                              "--window", "%1", std::to_string(x), std::to_string(y), "click", "1"});
}

// The screen as the X server has it, read by another program, and kept.
bool screenshot(const std::string& display, const std::string& path, std::vector<uint32_t>* pixels) {
  if (zevtest::runProgram({"/usr/bin/import", "-display", display, "-window", "root", "png:" + path}) != 0)
    return false;
  int w = 0, h = 0;
  return plat::loadPng(path, pixels, &w, &h) && w == 640 && h == 480;
}

uint32_t at(const std::vector<uint32_t>& pixels, int x, int y) { return pixels[static_cast<size_t>(y) * 640 + x] & 0xFFFFFF; }

// Waits (screenshot after screenshot, pumping between them) until the list
// row at `y` is drawn selected: its left edge in the third column no longer
// has the colour of the empty list below the rows.
bool waitForSelectedRow(const std::string& display, const std::string& path, int y) {
  return pumpUntil(
      [&] {
        std::vector<uint32_t> pixels;
        return screenshot(display, path, &pixels) && at(pixels, 320, y) != at(pixels, 320, 330);
      },
      15000);
}

TEST(RealWindow, APlayerClicksThroughTheRoomChooserIntoARoom) {
  if (!zevtest::XServer::toolsPresent()) GTEST_SKIP() << "Xvfb, xdotool or import missing";
  zevtest::XServer x;
  ASSERT_TRUE(x.start());
  setenv("ZEV_DISPLAY", "sdl", 1);
  if (std::string(plat::activeDisplayBackend().name()) != "sdl") GTEST_SKIP() << "built without the SDL2 backend";

  GameTestbed testbed("real-window");
  std::string error;
  ASSERT_TRUE(testbed.Start(false, &error)) << error;

  plat::WindowClass wc;
  wc.className = "ZantorXHost";
  wc.windowProc = &plat::defWindowProc;
  ASSERT_NE(plat::registerClass(wc), 0);
  plat::HWND shell = plat::createWindow(0, "ZantorXHost", "ZantorX", plat::WS_POPUP | plat::WS_VISIBLE, 0, 0, 640, 480,
                                        nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(shell, nullptr);
  std::string loadError;
  plat::HMODULE module = plat::loadModule(testbed.LibraryPath(), &loadError);
  ASSERT_NE(module, nullptr) << loadError;
  auto start = reinterpret_cast<ClientDLLstartProc>(plat::getProcAddress(module, "ClientDLLstart"));
  auto stop = reinterpret_cast<ClientDLLstopProc>(plat::getProcAddress(module, "ClientDLLstop"));
  ASSERT_NE(start(module, shell, 0, 0, 640, 480, "cert", 4, "Xavier", &transformValue, &queryValue), 0);

  ASSERT_TRUE(pumpUntil([&] { return testbed.LobbyBotLog().find("in #lobby") != std::string::npos; }, 30000));
  pumpFor(2500);
  std::vector<uint32_t> before, after;
  ASSERT_TRUE(screenshot(x.display(), testbed.Folder() + "/chooser.png", &before));
  // The radio markers (frames 31 on, 33 off) sit at the top left of their
  // buttons: Keep It Clean (40, 140) is checked, so is Choose a Room for Me
  // (330, 140); Let Me Choose a Room (330, 180) is not.
  EXPECT_EQ(at(before, 335, 142), at(before, 45, 142));
  EXPECT_NE(at(before, 335, 182), at(before, 335, 142));

  ASSERT_EQ(click(465, 196), 0);  // Let Me Choose a Room
  pumpFor(1000);
  ASSERT_TRUE(screenshot(x.display(), testbed.Folder() + "/let-me-choose.png", &after));
  EXPECT_EQ(at(after, 335, 182), at(before, 45, 142));  // now checked
  EXPECT_EQ(at(after, 335, 142), at(before, 335, 182));  // and the other one not

  ASSERT_EQ(click(540, 440), 0);  // Continue: the room list
  ASSERT_TRUE(waitForSelectedRow(x.display(), testbed.Folder() + "/room-list.png", 138));
  // The second row, "Linked Room" (after "Full Room"), in its third column:
  // the placeholder art puts the kind buttons over the first two.
  ASSERT_EQ(click(400, 154), 0);
  ASSERT_TRUE(waitForSelectedRow(x.display(), testbed.Folder() + "/room-list.png", 154));
  ASSERT_EQ(click(540, 440), 0);  // Continue: take it
  EXPECT_TRUE(pumpUntil([&] { return testbed.RoomBotLog().find("in #room2") != std::string::npos; }, 30000))
      << testbed.RoomBotLog();
  pumpFor(1500);
  ASSERT_TRUE(screenshot(x.display(), testbed.Folder() + "/room.png", &after));

  stop();
  // The library stays loaded, as the shell keeps it (see GameClientLiveTest).
  plat::destroyWindow(shell);
}

}  // namespace
