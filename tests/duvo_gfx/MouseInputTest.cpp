// Mouse input: the priority list, capture and the points events carry, and
// the way a player reaches it: button messages injected into the game's
// screen window, through its window procedure.
#include <gtest/gtest.h>

#include <vector>

#include "GfxFixture.h"
#include "SceneFixture.h"
#include "duvo/core/EventCodes.h"
#include "duvo/core/Msg.h"
#include "duvo/core/xClock.h"
#include "duvo/core/xError.h"
#include "duvo/gfx/MouseInput.h"
#include "duvo/gfx/SpriteScene.h"
#include "duvo/gfx/WinScreenCanvas.h"
#include "duvo/gfx/xCanvasHost.h"
#include "plat/display.h"
#include "plat/input.h"
#include "plat/queue.h"

namespace {

// One queued mouse event: x and y count from the corner of the receiving area, windowX and windowY
// from the window's. A press at 50, 50 in an area whose corner is 30, 30 compares equal to 20, 20,
// 50, 50.
struct Event {
  int32_t code;
  int16_t x, y, windowX, windowY;
  bool operator==(const Event&) const = default;
};

// A widget that keeps what reached its queue.
class Widget : public EventHandler {
 public:
  explicit Widget(EventHandler* parent) : EventHandler(parent) {}
  std::vector<Event> take() {
    // Taking empties the queue, so each check sees just what arrived since the previous take and
    // no test has to reset its widgets.
    std::vector<Event> out;
    Msg m;
    while (RemoveHeadEventQueue(&m))
      out.push_back({m.GetCode(), m.GetParamShort(0), m.GetParamShort(1), m.GetParamShort(2), m.GetParamShort(3)});
    return out;
  }
};

// Member order matters: root is built before master, which points to it, and is destroyed after
// it. The list sizes of 3 and 1 asserted below hold while master exists, so an object made with
// true is not counted in Registered().
class Mouse : public ::testing::Test {
 protected:
  EventHandler root{nullptr};
  MouseInput master{&root, true};
};

TEST_F(Mouse, EdgesPrioritiesAndOrder) {
  Widget a(&root), b(&root), c(&root);
  MouseInput ia(&a, false), ib(&b, false), ic(&c, false);
  ia.SetArea(xRect(10, 10, 50, 50), 1);
  ib.SetArea(xRect(30, 30, 80, 80), 2);
  ic.SetArea(xRect(30, 30, 80, 80), 2);  // equal priority, registered later
  // The point lies in all three areas, on the right and bottom edges of the first, so priority
  // alone decides between that one and the other two.
  xMouseEvent(kMouseDown, xPoint(50, 50));
  EXPECT_TRUE(a.take().empty());
  EXPECT_TRUE(b.take().empty());
  EXPECT_EQ(c.take(), (std::vector<Event>{{ET_MouseDown, 20, 20, 50, 50}})) << "the later of equal priority";
  // Row 25 is above the two areas that start at 30, which leaves the first: 50 - 10 = 40 and 25 -
  // 10 = 15.
  xMouseEvent(kMouseUp, xPoint(50, 50 - 25));
  EXPECT_EQ(a.take(), (std::vector<Event>{{ET_MouseUp, 40, 15, 50, 25}})) << "the right edge counts";
  xMouseEvent(kMouseMove, xPoint(5, 5));
  // This point is inside all three areas, so nothing but the kind can keep the event from being
  // delivered.
  xMouseEvent(9, xPoint(40, 40));
  EXPECT_TRUE(a.take().empty() && b.take().empty() && c.take().empty()) << "outside every area; unknown kind";
  const auto& list = MouseInput::Registered();
  // The size must be asserted before front() and back(), which are undefined on an empty list. The
  // list runs from lowest to highest priority, with equals in order of registration.
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list.front(), &ia);
  EXPECT_EQ(list.back(), &ic);
}

// A panel that is put away keeps its buttons' areas: a click goes to the
// control shown under them, whether the panel itself or a screen holding it
// is the one put away, and to the panel again once it is back.
TEST_F(Mouse, AHiddenPanelsAreasLetTheClickThrough) {
  Widget screen(&root);
  Widget under(&screen);
  MouseInput underArea(&under, false);
  underArea.SetArea(xRect(100, 100, 200, 140), 10);
  Widget holder(&root);
  Widget panel(&holder);
  Widget button(&panel);
  MouseInput buttonArea(&button, false);
  // This area covers the whole of the one beneath and outranks it, 30000 to 10, so the lower
  // control can get the click just when the button's side is inactive.
  buttonArea.SetArea(xRect(90, 90, 250, 150), 30000);
  struct Case {
    const char* what;
    EventHandler* hidden;
    bool panelGets;
  };
  const Case cases[] = {{"the panel up", nullptr, true},
                        {"the panel put away", &panel, false},
                        {"the panel's holder put away", &holder, false},
                        {"the button itself inactive", &button, false}};
  for (const Case& c : cases) {
    if (c.hidden) c.hidden->SetActive(0);
    xMouseEvent(kMouseDown, xPoint(150, 120));
    // The same click differs by receiver: from corner 100, 100 it is 50, 20, and from the button's
    // corner 90, 90 it is 60, 30.
    const std::vector<Event> down = {{ET_MouseDown, 50, 20, 150, 120}};
    if (c.panelGets) {
      EXPECT_EQ(button.take(), (std::vector<Event>{{ET_MouseDown, 60, 30, 150, 120}})) << c.what;
      EXPECT_TRUE(under.take().empty()) << c.what;
    } else {
      EXPECT_TRUE(button.take().empty()) << c.what;
      EXPECT_EQ(under.take(), down) << c.what;
    }
    // Reactivating keeps the cases independent: each one starts with the whole tree active and
    // puts away a single handler.
    if (c.hidden) c.hidden->SetActive(1);
  }
  // Nothing shown under a hidden panel: the click reaches nobody.
  screen.SetActive(0);
  panel.SetActive(0);
  xMouseEvent(kMouseDown, xPoint(150, 120));
  EXPECT_TRUE(button.take().empty() && under.take().empty());
}

TEST_F(Mouse, FirstRegistrationAndCapture) {
  Widget w(&root);
  {
    MouseInput only(&w, false);
    ASSERT_EQ(MouseInput::Registered().size(), 1u) << "the first object is placed at the front";
    EXPECT_EQ(only.GetPriority(), 0);
    only.SetArea(xRect(100, 100, 110, 110), 0);
    MouseInput::SetCapture(&only);
    // The point is far outside the 10 by 10 area, so it arrives through capture alone. Its local x
    // is 3 - 100 = -97, which is why the coordinates must be signed.
    xMouseEvent(kMouseMove, xPoint(3, 400));
    EXPECT_EQ(w.take(), (std::vector<Event>{{ET_MouseMove, -97, 300, 3, 400}}));
  }
  EXPECT_EQ(MouseInput::GetCapture(), nullptr) << "a destroyed holder leaves no capture behind";
  xMouseEvent(kMouseMove, xPoint(3, 400));
  EXPECT_TRUE(MouseInput::Registered().empty());
}

uint32_t steppedNow = 0;
// Each reading moves the clock on by 25, so code that polls for elapsed time gets on without real
// waiting. The count carries over from test to test and does not start again.
uint32_t steppedTicks() { return steppedNow += 25; }

plat::LRESULT parentProc(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
  return plat::defWindowProc(hwnd, message, wParam, lParam);
}

class ScreenWindow : public Mouse {
 protected:
  void SetUp() override {
    xSetTickSource(steppedTicks);
    // SetUp runs for every test, but the static makes the class registration happen once per
    // process.
    static const bool registered = [] {
      plat::WindowClass wc;
      wc.className = "DuvoGfxTestParent";
      wc.windowProc = parentProc;
      return plat::registerClass(wc) != 0;
    }();
    ASSERT_TRUE(registered);
    parent = plat::createWindow(0, "DuvoGfxTestParent", "shell", plat::WS_POPUP | plat::WS_VISIBLE, 0, 0, 200, 150,
                                nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(parent, nullptr);
    xCanvasHost host;
    host.parent = parent;
    host.left = 20;
    host.top = 10;
    host.right = 180;
    host.bottom = 130;
    // The host must be set before Create, which takes its parent and rectangle from it: 180 - 20
    // by 130 - 10 gives a 160 by 120 screen inside the 200 by 150 parent.
    xSetCanvasHost(host);
    // The counter gives each test's screen a class name of its own.
    static int serial = 0;
    className = "DuvoGfxTestScreen" + std::to_string(++serial);
    ASSERT_EQ(xGuard([&] { screen.Create(className.c_str()); }), 0);
  }
  void TearDown() override {
    // The close test has already destroyed this window, hence the check. The host is cleared
    // afterwards so that it does not keep a destroyed parent for later tests.
    if (screen.Window()) plat::destroyWindow(screen.Window());
    plat::destroyWindow(parent);
    xSetCanvasHost(xCanvasHost{});
    xSetTickSource(nullptr);
  }
  void pump() {
    plat::MSG msg;
    while (plat::peekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE)) plat::dispatchMessage(&msg);
  }
  plat::HWND parent = nullptr;
  std::string className;
  WinScreenCanvas screen;
};

TEST_F(ScreenWindow, ButtonMessagesReachTheObjectUnderThePointer) {
  EXPECT_EQ(screen.Bounds(), xRect(0, 0, 160, 120)) << "the start record's rectangle";
  plat::RECT r;
  plat::getWindowRect(screen.Window(), &r);
  EXPECT_EQ(r.left, 20);
  EXPECT_EQ(plat::getClassStyle(screen.Window()), plat::CS_PARENTDC);
  Widget w(&root);
  MouseInput input(&w, false);
  input.SetArea(xRect(40, 30, 90, 60), 5);
  plat::injectMouseButton(screen.Window(), 45, 35, true, true);
  // The move is inside the window but outside the area, so the widget must see no event for it.
  plat::injectMouseMove(screen.Window(), 150, 110);
  plat::injectMouseButton(screen.Window(), 60, 40, true, false);
  plat::injectMouseButton(screen.Window(), 60, 40, false, true);  // the right button: swallowed
  pump();
  EXPECT_EQ(w.take(), (std::vector<Event>{{ET_MouseDown, 5, 5, 45, 35}, {ET_MouseUp, 20, 10, 60, 40}}));
}

TEST_F(ScreenWindow, TheSceneShowsInTheWindowThroughThePalette) {
  SpriteScene scene;
  scene.Init(&screen, nullptr);
  gfxtest::Box box;
  const xRect at(30, 20, 90, 70);
  // The last argument is palette index 249, which is FF0000 in the built-in palette; the red pixel
  // below depends on it.
  scene.AddRecord(&box, 0, &at, 1, 0, 249);
  scene.SetBackground(xColor(0, 0, 0x66));
  scene.Update();
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  ASSERT_TRUE(plat::readWindowPixels(parent, &pixels, &w, &h));
  // Pixels are read from the parent, so the screen's offset of 20, 10 is added: its point 50, 40
  // is inside the box, and 5, 5 below shows the background. The mask drops the top byte.
  EXPECT_EQ(pixels[static_cast<size_t>(10 + 40) * w + 20 + 50] & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(pixels[static_cast<size_t>(10 + 5) * w + 20 + 5] & 0xFFFFFF, 0x000066u);
  EXPECT_EQ(pixels[static_cast<size_t>(5) * w + 5] & 0xFFFFFF, 0u) << "outside the game's window";
  gfxtest::expectGoldenPixels("screen-window", pixels, w, h);
}

TEST_F(ScreenWindow, CloseDestroysTheWindowAndQuits) {
  Widget w(&root);
  // sendMessage returns after the window procedure has run, so the window can be checked at once
  // without pumping.
  plat::sendMessage(screen.Window(), plat::WM_CLOSE, 0, 0);
  EXPECT_EQ(screen.Window(), nullptr);
  plat::MSG msg;
  // The loop empties the queue rather than stopping at the quit message, so none of it is left for
  // the next test.
  bool quit = false;
  while (plat::peekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE)) quit |= msg.message == plat::WM_QUIT;
  EXPECT_TRUE(quit);
}

}  // namespace
