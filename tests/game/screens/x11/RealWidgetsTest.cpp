// Widgets in a real window: the game's main window inside a shell window on
// a real X server (Xvfb, started and stopped here by its id), shown by the
// SDL2 backend over the placeholder game data; xdotool clicks into a text
// entry, types into it and clicks a push button, as a player would.
// Skipped when Xvfb, xdotool or the SDL2 backend is missing.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "XServer.h"
#include "ScreensFixture.h"

#include "duvo/core/EventArgs.h"
#include "duvo/core/EventCodes.h"
#include "duvo/core/xError.h"
#include "duvo/gfx/MouseInput.h"
#include "duvo/gfx/xCanvasHost.h"
#include "duvo/media/SharedConstants.h"
#include "game/core/xKeyQueue.h"
#include "game/core/xPump.h"
#include "game/screens/presentation/KeyboardFocus.h"
#include "game/screens/presentation/PictureLayer.h"
#include "game/screens/widgets/ButtonControl.h"
#include "game/screens/widgets/ButtonStyle.h"
#include "game/screens/widgets/TextEntryField.h"
#include "plat/display.h"
#include "plat/window.h"

namespace {

class Owner : public EventHandler {
 public:
  explicit Owner(EventHandler* parent) : EventHandler(parent) {}
  int HandleEvent(Msg& event) override {
    if (event.GetCode() == ET_ButtonClicked) ++clicks;
    if (event.GetCode() == ET_Started) ++started;
    return 0;
  }
  int clicks = 0;
  int started = 0;
};

TEST(RealWidgets, APlayerClicksIntoAnEntryTypesAndPressesAButton) {
  if (!zevtest::XServer::toolsPresent()) GTEST_SKIP() << "Xvfb, xdotool or import missing";
  zevtest::XServer x;
  ASSERT_TRUE(x.start());
  setenv("ZEV_DISPLAY", "sdl", 1);
  if (std::string(plat::activeDisplayBackend().name()) != "sdl") GTEST_SKIP() << "built without the SDL2 backend";

  screentest::GameData data;
  plat::WindowClass wc;
  wc.className = "RealWidgetsShell";
  wc.windowProc = [](plat::HWND h, plat::UINT m, plat::WPARAM w, plat::LPARAM l) { return plat::defWindowProc(h, m, w, l); };
  ASSERT_NE(plat::registerClass(wc), 0);
  plat::HWND shell = plat::createWindow(0, "RealWidgetsShell", "shell", plat::WS_POPUP | plat::WS_VISIBLE, 0, 0, 640,
                                        480, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(shell, nullptr);
  xCanvasHost host;
  host.parent = shell;
  xSetCanvasHost(host);

  EventHandler root(nullptr);
  auto master = std::make_unique<PictureLayer>(&root, 1);
  ASSERT_EQ(xGuard([&] { master->Load(-1, crectDefaultBounds, 0, nullptr); }), 0);
  {
    MouseInput mouse(&root, true);
    KeyboardFocus focus(&root, 1);
    Owner owner(&root);
    ButtonStyle* style = GetButtonStyle("RealPush");
    style->SetPictureId(1000);
    style->SetStateFrames(33, 35, 0, 0, 0, 0);
    ButtonControl button(&owner);
    button.Setup(21, 540, "", "RealPush", ButtonControl::kPush, 200);
    TextEntryField entry(&owner);
    entry.Create(24, 24100, 51, 62, 75, 40, 300, 0);
    owner.SendEventCode(&button, ET_Start);
    owner.SendEventCode(&entry, ET_Start);
    auto pass = [&] {
      xPumpMessage();
      root.execute();
    };
    ASSERT_TRUE(zevtest::waitUntil(
        [&] {
          pass();
          return owner.started >= 2;
        },
        5000));
    owner.SendEventCode(&entry, ET_EnableInput);
    ASSERT_TRUE(zevtest::waitUntil(
        [&] {
          pass();
          return x.xdotool({"search", "--onlyvisible", "--name", "shell", "windowfocus", "--sync"});
        },
        5000));
    plat::setFocus(GetMainWindowHandle());
    // Into the entry (41..395 x 300..340): the click takes the keyboard focus.
    ASSERT_TRUE(x.xdotool({"search", "--onlyvisible", "--name", "shell", "mousemove", "--window", "%1", "300", "320", "click", "1"}));
    ASSERT_TRUE(zevtest::waitUntil(
        [&] {
          pass();
          return focus.Holder() == entry.Focus();
        },
        5000));
    ASSERT_TRUE(x.xdotool({"type", "--delay", "30", "hello"}));
    char text[16] = {};
    zevtest::waitUntil(
        [&] {
          pass();
          return std::string(entry.GetText(text, sizeof text)) == "hello";
        },
        5000);
    EXPECT_STREQ(entry.GetText(text, sizeof text), "hello");
    // The push button (140..320 x 350..390), below the entry.
    ASSERT_TRUE(x.xdotool({"search", "--onlyvisible", "--name", "shell", "mousemove", "--window", "%1", "200", "370", "click", "1"}));
    zevtest::waitUntil(
        [&] {
          pass();
          return owner.clicks > 0;
        },
        5000);
    EXPECT_EQ(owner.clicks, 1);
  }
  DestroyButtonStyles();
  master.reset();
  plat::destroyWindow(shell);
  xSetCanvasHost(xCanvasHost{});
}

}  // namespace
