// The shell's keys typed for real: a window on an X server of its own (Xvfb,
// started and stopped here by its id) through the SDL2 backend, xdotool
// typing into it, the shell core's pump taking the messages. "?" and "/"
// arrive as command 104 from accelerator table 109 of the program's
// resources, other characters as themselves. Skipped when Xvfb, xdotool or
// the SDL2 backend is missing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "XServer.h"
#include "core/ShellCore.h"
#include "plat/display.h"
#include "plat/messages.h"
#include "plat/queue.h"
#include "plat/window.h"

namespace {

std::vector<std::pair<plat::UINT, plat::WPARAM>> received;

plat::LRESULT RecordingProc(plat::HWND window, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
  if (message == plat::WM_CHAR || message == plat::WM_COMMAND) received.push_back({message, wParam});
  return plat::defWindowProc(window, message, wParam, lParam);
}

TEST(ShellKeys, QuestionMarkAndSlashTypedOnTheKeyboardGiveCommand104) {
  if (!zevtest::XServer::toolsPresent()) GTEST_SKIP() << "Xvfb, xdotool or import missing";
  if (!zevtest::XServer::firstInProcess()) GTEST_SKIP() << "one X server a process: run it alone";
  zevtest::XServer x;
  ASSERT_TRUE(x.start());
  setenv("ZEV_DISPLAY", "sdl", 1);
  if (std::string(plat::activeDisplayBackend().name()) != "sdl") GTEST_SKIP() << "built without the SDL2 backend";

  plat::WindowClass windowClass;
  windowClass.windowProc = RecordingProc;
  windowClass.className = "ShellKeysTestWindow";
  ASSERT_NE(plat::registerClass(windowClass), 0);
  plat::HWND window = plat::createWindow(0, windowClass.className, "shell keys", plat::WS_OVERLAPPEDWINDOW | plat::WS_VISIBLE,
                                         20, 20, 300, 200, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  {
    shell::ShellCore core;
    ASSERT_TRUE(zevtest::waitUntil([&] {
      core.PumpMessages();
      return x.xdotool({"search", "--onlyvisible", "--name", "^shell keys$", "windowfocus", "--sync"});
    }));
    ASSERT_TRUE(zevtest::waitUntil([&] {
      core.PumpMessages();
      return plat::getFocus() == window;
    }));
    ASSERT_TRUE(x.xdotool({"type", "--delay", "30", "?a/"}));
    zevtest::waitUntil([&] {
      core.PumpMessages();
      return received.size() >= 3;
    });
  }
  // WM_COMMAND from an accelerator: the command in the low word, 1 in the high.
  const plat::WPARAM help = shell::kHelpCommand | 1 << 16;
  const std::vector<std::pair<plat::UINT, plat::WPARAM>> expected = {
      {plat::WM_COMMAND, help}, {plat::WM_CHAR, 'a'}, {plat::WM_COMMAND, help}};
  EXPECT_EQ(received, expected) << "a key that gives a command is not typed as well";
  plat::destroyWindow(window);
}

}  // namespace
