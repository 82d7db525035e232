// A player's click reaching a widget: the game's screen window inside a
// shell window on a real X server (Xvfb, started and stopped here by its id),
// shown by the SDL2 backend, clicked with xdotool. Skipped when Xvfb,
// xdotool or the SDL2 backend is missing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "XServer.h"

#include "duvo/core/EventCodes.h"
#include "duvo/core/EventHandler.h"
#include "duvo/core/Msg.h"
#include "duvo/core/xError.h"
#include "duvo/gfx/MouseInput.h"
#include "duvo/gfx/WinScreenCanvas.h"
#include "duvo/gfx/xCanvasHost.h"
#include "plat/display.h"
#include "plat/queue.h"
#include "plat/window.h"

namespace {

class Widget : public EventHandler {
 public:
  explicit Widget(EventHandler* parent) : EventHandler(parent) {}
};

plat::LRESULT shellProc(plat::HWND h, plat::UINT m, plat::WPARAM w, plat::LPARAM l) {
  return plat::defWindowProc(h, m, w, l);
}

void pumpAll() {
  plat::MSG msg;
  while (plat::peekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE)) plat::dispatchMessage(&msg);
  plat::presentDirtyWindows();
}

TEST(RealMouse, AClickOnTheScreenWindowReachesTheWidgetUnderIt) {
  if (!zevtest::XServer::toolsPresent()) GTEST_SKIP() << "Xvfb, xdotool or import missing";
  zevtest::XServer x;
  ASSERT_TRUE(x.start());
  setenv("ZEV_DISPLAY", "sdl", 1);
  if (std::string(plat::activeDisplayBackend().name()) != "sdl") GTEST_SKIP() << "built without the SDL2 backend";

  plat::WindowClass wc;
  wc.className = "RealMouseShell";
  wc.windowProc = shellProc;
  ASSERT_NE(plat::registerClass(wc), 0);
  plat::HWND shell = plat::createWindow(0, "RealMouseShell", "shell", plat::WS_POPUP | plat::WS_VISIBLE, 0, 0, 320, 240,
                                        nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(shell, nullptr);
  xCanvasHost host;
  host.parent = shell;
  host.left = 20;
  host.top = 10;
  host.right = 300;
  host.bottom = 230;
  xSetCanvasHost(host);
  WinScreenCanvas screen;
  ASSERT_EQ(xGuard([&] { screen.Create("RealMouseScreen"); }), 0);

  EventHandler root(nullptr);
  MouseInput master(&root, true);
  Widget widget(&root);
  MouseInput input(&widget, false);
  input.SetArea(xRect(40, 30, 90, 60), 1);

  // The window is on the X screen once the server reports it mapped.
  ASSERT_TRUE(zevtest::waitUntil(
      [&] {
        pumpAll();
        return x.xdotool({"search", "--onlyvisible", "--name", "shell"});
      },
      5000));
  ASSERT_TRUE(x.xdotool({"mousemove", "--sync", "65", "45", "click", "1"}));
  std::vector<Msg> events;
  zevtest::waitUntil(
      [&] {
        pumpAll();
        Msg m;
        // The pointer's way there may bring moves; the buttons are what count.
        while (widget.RemoveHeadEventQueue(&m))
          if (m.GetCode() != ET_MouseMove) events.push_back(m);
        return events.size() >= 2;
      },
      5000);
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events[0].GetCode(), ET_MouseDown);
  EXPECT_EQ(events[0].GetParamShort(0), 5);
  EXPECT_EQ(events[0].GetParamShort(1), 5);
  EXPECT_EQ(events[0].GetParamShort(2), 45);
  EXPECT_EQ(events[0].GetParamShort(3), 35);
  EXPECT_EQ(events[1].GetCode(), ET_MouseUp);
  plat::destroyWindow(screen.Window());
  plat::destroyWindow(shell);
}

}  // namespace
