// A player's typing reaching the owner that holds the keyboard focus: the
// game's main window (opened by the master picture layer) inside a shell
// window on a real X server (Xvfb, started and stopped here by its id),
// shown by the SDL2 backend, typed into with xdotool. Skipped when Xvfb,
// xdotool or the SDL2 backend is missing.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "XServer.h"

#include "duvo/core/EventArgs.h"
#include "duvo/core/EventCodes.h"
#include "duvo/core/xError.h"
#include "duvo/gfx/xCanvasHost.h"
#include "duvo/media/SharedConstants.h"
#include "game/core/xKeyQueue.h"
#include "game/screens/presentation/KeyboardFocus.h"
#include "game/screens/presentation/PictureLayer.h"
#include "plat/display.h"
#include "plat/queue.h"
#include "plat/window.h"

namespace {

class Owner : public EventHandler {
 public:
  explicit Owner(EventHandler* parent) : EventHandler(parent) {}
  int HandleEvent(Msg& event) override {
    if (event.GetCode() == ET_Key) keys += static_cast<char>(EventArgs::Key(event));
    return 0;
  }
  std::string keys;
};

TEST(RealKeys, TypingReachesOnlyTheOwnerHoldingTheFocus) {
  if (!zevtest::XServer::toolsPresent()) GTEST_SKIP() << "Xvfb, xdotool or import missing";
  zevtest::XServer x;
  ASSERT_TRUE(x.start());
  setenv("ZEV_DISPLAY", "sdl", 1);
  if (std::string(plat::activeDisplayBackend().name()) != "sdl") GTEST_SKIP() << "built without the SDL2 backend";

  plat::WindowClass wc;
  wc.className = "RealKeysShell";
  wc.windowProc = [](plat::HWND h, plat::UINT m, plat::WPARAM w, plat::LPARAM l) { return plat::defWindowProc(h, m, w, l); };
  ASSERT_NE(plat::registerClass(wc), 0);
  plat::HWND shell = plat::createWindow(0, "RealKeysShell", "shell", plat::WS_POPUP | plat::WS_VISIBLE, 0, 0, 640, 480,
                                        nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(shell, nullptr);
  xCanvasHost host;
  host.parent = shell;
  xSetCanvasHost(host);

  EventHandler root(nullptr);
  auto master = std::make_unique<PictureLayer>(&root, 1);
  ASSERT_EQ(xGuard([&] { master->Load(-1, crectDefaultBounds, 0, nullptr); }), 0);
  {
    KeyboardFocus focusMaster(&root, 1);
    Owner a(&root), b(&root), c(&root);
    KeyboardFocus fa(&a, 0), fb(&b, 0), fc(&c, 0);
    fa.TakeFocus();
    fa.FocusNext();  // to b

    ASSERT_TRUE(zevtest::waitUntil(
        [&] {
          root.execute();
          return x.xdotool({"search", "--onlyvisible", "--name", "shell", "windowfocus", "--sync"});
        },
        5000));
    plat::setFocus(GetMainWindowHandle());
    ASSERT_TRUE(x.xdotool({"type", "--delay", "30", "abc"}));
    zevtest::waitUntil(
        [&] {
          root.execute();
          return b.keys.size() >= 3;
        },
        5000);
    EXPECT_EQ(b.keys, "abc");
    EXPECT_EQ(a.keys, "");
    EXPECT_EQ(c.keys, "");
  }
  master.reset();
  plat::destroyWindow(shell);
  xSetCanvasHost(xCanvasHost{});
}

}  // namespace
