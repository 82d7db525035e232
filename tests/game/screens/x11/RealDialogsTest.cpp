// The About dialog in a real window: opened over a shell window on a real X
// server (Xvfb, started and stopped here by its id) by the SDL2 backend; the
// player clicks into it with xdotool and presses Enter, which reaches it
// through the game's own pump and closes it. Skipped when Xvfb, xdotool or
// the SDL2 backend is missing.
#include <gtest/gtest.h>

#include <string>

#include "XServer.h"

#include "duvo/gfx/xCanvasHost.h"
#include "game/core/xPump.h"
#include "game/screens/room/AboutDialog.h"
#include "plat/display.h"
#include "plat/window.h"

namespace {

TEST(RealDialogs, ThePlayerClicksIntoTheAboutDialogAndPressesEnter) {
  if (!zevtest::XServer::toolsPresent()) GTEST_SKIP() << "Xvfb, xdotool or import missing";
  zevtest::XServer x;
  ASSERT_TRUE(x.start());
  setenv("ZEV_DISPLAY", "sdl", 1);
  if (std::string(plat::activeDisplayBackend().name()) != "sdl") GTEST_SKIP() << "built without the SDL2 backend";

  plat::WindowClass wc;
  wc.className = "RealDialogsShell";
  wc.windowProc = [](plat::HWND h, plat::UINT m, plat::WPARAM w, plat::LPARAM l) { return plat::defWindowProc(h, m, w, l); };
  ASSERT_NE(plat::registerClass(wc), 0);
  plat::HWND shell = plat::createWindow(0, "RealDialogsShell", "shell", plat::WS_POPUP | plat::WS_VISIBLE, 0, 0, 640,
                                        480, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(shell, nullptr);
  auto pass = [] { xPumpMessage(); };

  AboutDialog::Show(shell);
  ASSERT_TRUE(AboutDialog::IsOpen());
  // The dialog is a window of its own on the X server, under its caption.
  ASSERT_TRUE(zevtest::waitUntil(
      [&] {
        pass();
        return x.xdotool({"search", "--onlyvisible", "--name", "About Zantor"});
      },
      5000));
  EXPECT_FALSE(AboutDialog::HasKeyboard()) << "it opens without taking the keys";
  // A click on its background (clear of its controls) gives it the keys.
  ASSERT_TRUE(x.xdotool({"search", "--onlyvisible", "--name", "About Zantor", "windowfocus", "--sync", "mousemove",
                         "--window", "%1", "6", "6", "click", "1"}));
  EXPECT_TRUE(zevtest::waitUntil(
      [&] {
        pass();
        return AboutDialog::HasKeyboard();
      },
      5000));
  ASSERT_TRUE(x.xdotool({"key", "Return"}));
  EXPECT_TRUE(zevtest::waitUntil(
      [&] {
        pass();
        return !AboutDialog::IsOpen();
      },
      5000));
  AboutDialog::Close();
  plat::destroyWindow(shell);
}

}  // namespace
