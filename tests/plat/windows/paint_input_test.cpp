// Invalid regions and painting, geometry from other threads, capture, input routing.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "plat/input.h"
#include "plat/queue.h"
#include "plat/thread.h"
#include "plat/window.h"
#include "recording_window.h"

namespace {

using namespace plat;

bool sameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Gives each test a 100 by 80 window with nothing invalid, an empty queue and an empty log, so
// that whatever a test finds there it has caused itself.
class Painting : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ensureClass("PaintWindow");
    window = test::makeTopLevel("PaintWindow", 0, 0, 100, 80);
    // The order matters. A new window can start out invalid, so it is validated before the queue
    // is drained, and the log is cleared last because draining dispatches messages that would be
    // recorded.
    validateRect(window, nullptr);
    test::drainQueue();
    test::MessageLog::instance().clear();
  }
  void TearDown() override { destroyWindow(window); }
  HWND window = nullptr;
};

TEST_F(Painting, InvalidAreasAccumulateIntoTheClipBoxAndBeginPaintValidates) {
  struct Case {
    const char* name;
    std::vector<RECT> invalidated;
    RECT expectedBox;
  };
  // The box takes the outermost edges: 10, 10, 20, 20 and 50, 40, 60, 70 give 10, 10, 60, 70. In
  // the last row the client area of 100 by 80 cuts -5 to 0 and both 500s to 100 and 80.
  const std::vector<Case> cases = {
      {"one rectangle", {{10, 10, 20, 20}}, {10, 10, 20, 20}},
      {"two apart: their bounding box", {{10, 10, 20, 20}, {50, 40, 60, 70}}, {10, 10, 60, 70}},
      {"clipped to the client area", {{-5, 70, 500, 500}}, {0, 70, 100, 80}},
  };
  for (const auto& c : cases) {
    for (const auto& r : c.invalidated) invalidateRect(window, &r, 1);
    RECT box;
    // The final 0 asks for no erasing. The call only looks, so the area is still invalid when
    // beginPaint comes to take it.
    ASSERT_TRUE(getUpdateRect(window, &box, 0)) << c.name;
    EXPECT_TRUE(sameRect(box, c.expectedBox)) << c.name;
    PAINTSTRUCT ps;
    // beginPaint hands the invalid area over in ps.paint and marks it valid. Each row relies on
    // this, since anything left over would widen the next row's box.
    beginPaint(window, &ps);
    EXPECT_TRUE(sameRect(ps.paint, c.expectedBox)) << c.name;
    endPaint(window, &ps);
    EXPECT_FALSE(getUpdateRect(window, &box, 0)) << c.name << ": validated";
  }
  // Clipping to the client area leaves nothing of this rectangle, so the window must stay valid.
  RECT outside{200, 200, 300, 300};
  invalidateRect(window, &outside, 0);
  EXPECT_FALSE(getUpdateRect(window, nullptr, 0)) << "nothing of the window was touched";
}

TEST_F(Painting, PaintIsMadeForInvalidVisibleWindowsAndUpdateWindowSendsItAtOnce) {
  MSG msg;
  EXPECT_FALSE(peekMessage(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE));
  invalidateRect(window, nullptr, 0);
  // WM_PAINT does not wait in the queue; it is made up whenever a visible window has an invalid
  // area. Peeking does not validate, so updateWindow still finds something to paint.
  EXPECT_TRUE(peekMessage(&msg, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE));
  EXPECT_TRUE(updateWindow(window));
  EXPECT_EQ(test::MessageLog::instance().count(window, WM_PAINT), 1u) << "sent, not queued";
  EXPECT_FALSE(peekMessage(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) << "the default handling validated";
  // The default handling of the first WM_PAINT has validated the window, so the count must stay at
  // 1.
  updateWindow(window);
  EXPECT_EQ(test::MessageLog::instance().count(window, WM_PAINT), 1u) << "nothing to paint, nothing sent";

  showWindow(window, SW_HIDE);
  // Whether or not a hidden window keeps the area, no WM_PAINT may come of it until the window is
  // shown.
  invalidateRect(window, nullptr, 0);
  EXPECT_FALSE(peekMessage(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) << "a hidden window is not painted";
  showWindow(window, SW_SHOW);
  EXPECT_TRUE(peekMessage(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) << "showing exposes it";
}

TEST_F(Painting, InvalidatingAParentReachesTheChildrenUnlessItClipsThem) {
  HWND child = test::makeChild("PaintWindow", window, 50, 40, 20, 20);
  // Making the child may have invalidated either window, so both are validated and the check below
  // sees the new rectangle alone.
  validateRect(window, nullptr);
  validateRect(child, nullptr);
  // Given in the parent's coordinates. The child's corner is at 50, 40, so it sees 55 - 50, 45 -
  // 40, 60 - 50 and 50 - 40, which is 5, 5, 10, 10.
  RECT over{55, 45, 60, 50};
  invalidateRect(window, &over, 0);
  RECT box;
  ASSERT_TRUE(getUpdateRect(child, &box, 0));
  EXPECT_TRUE(sameRect(box, RECT{5, 5, 10, 10})) << "in the child's own coordinates";
  validateRect(child, nullptr);
  // Writing GWL_STYLE replaces the whole style, so WS_VISIBLE has to be repeated or the window
  // would lose it. With WS_CLIPCHILDREN the parent's invalid area stops at the child.
  setWindowLongPtr(window, GWL_STYLE, WS_VISIBLE | WS_CLIPCHILDREN);
  invalidateRect(window, &over, 0);
  EXPECT_FALSE(getUpdateRect(child, &box, 0));
}

// A window's messages run on the thread that made it. A move from another thread therefore needs
// the owner to serve messages meanwhile; joining the mover straight away could leave both waiting
// for each other.
TEST(Geometry, MovingFromAnotherThreadSendsSizeAndMoveToTheOwner) {
  test::ensureClass("GeometryWindow");
  HWND window = test::makeTopLevel("GeometryWindow", 0, 0, 100, 80);
  HWND child = test::makeChild("GeometryWindow", window, 10, 10, 30, 30);
  test::drainQueue();
  test::MessageLog::instance().clear();
  std::atomic<bool> done{false};
  std::thread mover([&] {
    moveWindow(child, 20, -5, 40, 35, 1);
    done = true;
    // The owner may be asleep in waitForMessage with nothing else to wake it. The flag is set
    // first so that the owner finds it true on waking and leaves the loop.
    wakeThread(getWindowThreadId(window));
  });
  while (!done) waitForMessage(1000);  // the owner serves the sent messages
  mover.join();
  const auto log = test::MessageLog::instance().all();
  std::vector<std::pair<UINT, LPARAM>> got;
  for (const auto& e : log)
    if (e.hwnd == child && (e.message == WM_SIZE || e.message == WM_MOVE)) got.emplace_back(e.message, e.lParam);
  // WM_MOVE carries two signed 16-bit halves, so y = -5 is written as 65536 - 5 = 0xFFFB. The
  // place is told before the size.
  const std::vector<std::pair<UINT, LPARAM>> expected{{WM_MOVE, static_cast<LPARAM>(makeLong(20, 0xFFFB))},
                                                      {WM_SIZE, static_cast<LPARAM>(makeLong(40, 35))}};
  EXPECT_EQ(got, expected);
  RECT r;
  getWindowRect(child, &r);
  // The edges are 20 + 40 = 60 and -5 + 35 = 30. The client rectangle below starts at 0, 0
  // whatever the position.
  EXPECT_TRUE(sameRect(r, RECT{20, -5, 60, 30})) << "child rectangles are in parent client coordinates";
  getClientRect(child, &r);
  EXPECT_TRUE(sameRect(r, RECT{0, 0, 40, 35}));
  destroyWindow(window);
}

TEST(Geometry, OutOfRangePlacesAndSizesAreBounded) {
  test::ensureClass("GeometryBounds");
  // The left edge plus the width would pass the largest 32-bit value and come out negative. The
  // test asks only that the edges keep their order, not where the limits lie, and that a height of
  // -5 becomes 0.
  HWND window = createWindow(0, "GeometryBounds", "", 0, 0x7FFFFFF0, -0x7FFFFFF0, 0x7FFFFFFF, -5, nullptr, nullptr,
                             nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  RECT r;
  getWindowRect(window, &r);
  EXPECT_GT(r.right, r.left) << "no overflow";
  EXPECT_EQ(r.bottom, r.top) << "a negative size is empty";
  // The same limits must hold when an existing window is moved, here with the extremes on both
  // axes.
  EXPECT_TRUE(moveWindow(window, -0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 1));
  getWindowRect(window, &r);
  EXPECT_GT(r.right, r.left);
  EXPECT_GT(r.bottom, r.top);
  destroyWindow(window);
}

TEST(Geometry, RedrawStylesInvalidateOnAnySizeChange) {
  struct Case {
    UINT classStyle;
    bool invalidOnShrink;
  };
  // Shrinking uncovers nothing new, so a plain class stays valid. The two redraw styles ask for a
  // full repaint whenever the width or height changes.
  const Case cases[] = {{0, false}, {CS_HREDRAW | CS_VREDRAW, true}};
  test::ensureClass("GeometryPlain", test::recordingProc, 0);
  test::ensureClass("GeometryRedraw", test::recordingProc, CS_HREDRAW | CS_VREDRAW);
  for (const auto& c : cases) {
    HWND window = test::makeTopLevel(c.classStyle ? "GeometryRedraw" : "GeometryPlain", 0, 0, 100, 80);
    validateRect(window, nullptr);
    // SWP_NOMOVE makes the 0, 0 ignored and SWP_NOZORDER the null window, so the size is the only
    // thing that changes, from 100 by 80 to 90 by 70.
    setWindowPos(window, nullptr, 0, 0, 90, 70, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(getUpdateRect(window, nullptr, 0) != 0, c.invalidOnShrink) << c.classStyle;
    destroyWindow(window);
  }
}

TEST(Capture, ReleasedWhenTheCapturingWindowIsHiddenOrDestroyed) {
  test::ensureClass("CaptureWindow");
  enum class Action { hideWindow, hideParent, destroyWindow, destroyParent, release };
  const Action actions[] = {Action::hideWindow, Action::hideParent, Action::destroyWindow, Action::destroyParent,
                            Action::release};
  // Windows are made anew for each action, because some of the actions destroy them.
  for (Action action : actions) {
    HWND parent = test::makeTopLevel("CaptureWindow");
    HWND child = test::makeChild("CaptureWindow", parent, 0, 0, 10, 10);
    test::MessageLog::instance().clear();
    // setCapture answers with the previous holder. Null here also shows that the action before
    // this one left no capture behind.
    EXPECT_EQ(setCapture(child), nullptr);
    EXPECT_EQ(getCapture(), child);
    switch (action) {
      case Action::hideWindow: showWindow(child, SW_HIDE); break;
      case Action::hideParent: showWindow(parent, SW_HIDE); break;
      case Action::destroyWindow: destroyWindow(child); break;
      case Action::destroyParent: destroyWindow(parent); break;
      case Action::release: releaseCapture(); break;
    }
    EXPECT_EQ(getCapture(), nullptr) << static_cast<int>(action);
    // Exactly one notice, whichever way the capture was lost. When the child is destroyed it must
    // still be told, so the message has to come before its handle goes stale.
    EXPECT_EQ(test::MessageLog::instance().count(child, WM_CAPTURECHANGED), 1u) << static_cast<int>(action);
    // After destroyParent this handle is already stale and the call merely fails; in the other
    // cases it removes the parent and any child left.
    destroyWindow(parent);
  }
}

TEST(Input, MouseGoesToTheWindowUnderThePointerOrTheCapture) {
  test::ensureClass("InputWindow");
  HWND top = test::makeTopLevel("InputWindow", 100, 100, 200, 150);
  HWND child = test::makeChild("InputWindow", top, 50, 40, 60, 30);
  test::drainQueue();
  struct Case {
    const char* name;
    bool captureTop;
    int x, y;  // in top's client coordinates
    HWND expectedTarget;
    int expectedX, expectedY;
  };
  // Without capture the child at 50, 40 receives 55, 45 as 5, 5 in its own coordinates. With
  // capture the same point goes to top unchanged, and a point left of the window arrives as a
  // negative x.
  const Case cases[] = {
      {"over the child", false, 55, 45, child, 5, 5},
      {"over the parent", false, 10, 10, top, 10, 10},
      {"captured, left of the window", true, -30, 60, top, -30, 60},
      {"captured, over the child", true, 55, 45, top, 55, 45},
  };
  for (const auto& c : cases) {
    if (c.captureTop) setCapture(top);
    ASSERT_TRUE(injectMouseMove(top, c.x, c.y)) << c.name;
    MSG msg;
    ASSERT_TRUE(peekMessage(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) << c.name;
    EXPECT_EQ(msg.hwnd, c.expectedTarget) << c.name;
    // Each coordinate is a signed 16-bit half. An x of -30 travels as 0xFFE2, which would read as
    // 65506 without the cast.
    EXPECT_EQ(static_cast<int16_t>(loWord(static_cast<uintptr_t>(msg.lParam))), c.expectedX) << c.name;
    EXPECT_EQ(static_cast<int16_t>(hiWord(static_cast<uintptr_t>(msg.lParam))), c.expectedY) << c.name;
    releaseCapture();
    test::drainQueue();
  }
  // The point is outside top's 200 by 150 area, and with the capture released there is no window
  // to take the event.
  EXPECT_FALSE(injectMouseMove(top, 500, 500)) << "no window there";
  enableWindow(child, 0);
  // The point is over the child, which would have received the click had it not been disabled.
  injectMouseButton(top, 55, 45, true, true);
  MSG msg;
  ASSERT_TRUE(peekMessage(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, top) << "a disabled child lets the click through to its parent";
  EXPECT_EQ(msg.message, WM_LBUTTONDOWN);
  EXPECT_NE(msg.wParam & MK_LBUTTON, 0u);
  // Lets the button go again, so that it does not stay held for the tests that follow.
  injectMouseButton(top, 55, 45, true, false);
  destroyWindow(top);
}

TEST(Input, DoubleClicksOnlyForClassesThatAskForThem) {
  test::ensureClass("InputPlain");
  test::ensureClass("InputDouble", test::recordingProc, CS_DBLCLKS);
  struct Case {
    const char* cls;
    std::vector<UINT> expected;
  };
  // Three quick clicks on one spot. With CS_DBLCLKS the second press becomes WM_LBUTTONDBLCLK and
  // takes the place of the WM_LBUTTONDOWN; the third press starts a new count and is a plain one
  // again.
  const Case cases[] = {
      {"InputPlain", {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}},
      {"InputDouble", {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}},
  };
  for (const auto& c : cases) {
    HWND window = test::makeTopLevel(c.cls, 0, 0, 50, 50);
    test::drainQueue();
    for (int i = 0; i < 3; ++i) {
      injectMouseButton(window, 10, 10, true, true);
      injectMouseButton(window, 10, 10, true, false);
    }
    std::vector<UINT> got;
    MSG msg;
    while (peekMessage(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) got.push_back(msg.message);
    EXPECT_EQ(got, c.expected) << c.cls;
    destroyWindow(window);
  }
}

TEST(Input, KeysGoToTheFocusAndActivationIsAnnounced) {
  test::ensureClass("FocusWindow");
  // Both windows are made first and shown or focused later, so that activation begins under the
  // log's eye.
  HWND first = test::makeTopLevel("FocusWindow", 0, 0, 50, 50, 0);
  HWND second = test::makeTopLevel("FocusWindow", 60, 0, 50, 50, 0);
  HWND edit = test::makeChild("FocusWindow", second, 0, 0, 10, 10);
  test::MessageLog::instance().clear();
  showWindow(first, SW_SHOW);
  EXPECT_EQ(getActiveWindow(), first);
  setFocus(edit);
  EXPECT_EQ(getActiveWindow(), second) << "focusing a child activates its top-level window";
  EXPECT_EQ(getForegroundWindow(), second);
  EXPECT_EQ(test::MessageLog::instance().codes(first, {WM_ACTIVATE}), (std::vector<UINT>{WM_ACTIVATE, WM_ACTIVATE}));
  const auto log = test::MessageLog::instance().all();
  // The first window hears WM_ACTIVATE twice: on being shown, and on losing activation when the
  // focus goes into the second window. The wParam tells the two apart.
  std::vector<WPARAM> toFirst;
  for (const auto& e : log)
    if (e.hwnd == first && e.message == WM_ACTIVATE) toFirst.push_back(e.wParam);
  EXPECT_EQ(toFirst, (std::vector<WPARAM>{WA_ACTIVE, WA_INACTIVE}));
  EXPECT_EQ(test::MessageLog::instance().count(edit, WM_SETFOCUS), 1u);
  // Minimising deactivates, telling so in the high word.
  test::MessageLog::instance().clear();
  showWindow(second, SW_MINIMIZE);
  EXPECT_EQ(getActiveWindow(), nullptr);
  const auto minimised = test::MessageLog::instance().all();
  std::vector<std::pair<UINT, WPARAM>> toSecond;
  for (const auto& e : minimised)
    if (e.hwnd == second && (e.message == WM_ACTIVATE || e.message == WM_SIZE)) toSecond.emplace_back(e.message, e.wParam);
  // WM_SIZE comes before the loss of activation. The low word of the second wParam says inactive,
  // and the 1 in the high word says the window is minimised.
  EXPECT_EQ(toSecond, (std::vector<std::pair<UINT, WPARAM>>{{WM_SIZE, SIZE_MINIMIZED}, {WM_ACTIVATE, makeLong(WA_INACTIVE, 1)}}));
  showWindow(second, SW_RESTORE);
  EXPECT_EQ(getActiveWindow(), second);
  // The focus is set again by hand, so the key check does not depend on where restoring the window
  // puts it.
  setFocus(edit);
  test::drainQueue();
  injectKeyDown('Q');
  MSG msg;
  ASSERT_TRUE(peekMessage(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, edit);
  injectKeyUp('Q');
  // Whatever the Q key gave rise to is drained and dropped from the log, so that it cannot end up
  // in the text collected below.
  test::drainQueue();
  test::MessageLog::instance().clear();
  // The escape ends at the exclamation mark, which is no hex digit, so this is three characters.
  // The middle one is above 0x7F and must come back as the same single byte.
  ASSERT_TRUE(injectText("h\xE9!"));
  test::drainQueue();
  std::string typed;
  for (const auto& e : test::MessageLog::instance().all())
    if (e.hwnd == edit && e.message == WM_CHAR) typed += static_cast<char>(e.wParam);
  EXPECT_EQ(typed, "h\xE9!");
  // The edit window goes with its parent. Focus and activation then belong to no window; they are
  // not handed to the first one, though it still exists.
  destroyWindow(second);
  EXPECT_EQ(getFocus(), nullptr);
  EXPECT_EQ(getActiveWindow(), nullptr);
  destroyWindow(first);
  test::drainQueue();
}

TEST(Input, ALockKeysPressTogglesItsStateAndHoldingItIsSeenApart) {
  test::ensureClass("FocusWindow");
  HWND window = test::makeTopLevel("FocusWindow", 0, 0, 50, 50, 0);
  showWindow(window, SW_SHOW);
  setFocus(window);
  // An earlier test may have left the lock on, so each check is relative to this state. Bit 0 is
  // the light and 0x8000 says that the key is down.
  const bool before = (getKeyState(VK_CAPITAL) & 1) != 0;
  injectKeyDown(VK_CAPITAL);
  EXPECT_NE(getKeyState(VK_CAPITAL) & 0x8000, 0) << "held";
  EXPECT_EQ((getKeyState(VK_CAPITAL) & 1) != 0, !before) << "a press turns the light over";
  injectKeyDown(VK_CAPITAL);  // the key's repeat turns nothing over
  injectKeyUp(VK_CAPITAL);
  EXPECT_EQ(getKeyState(VK_CAPITAL) & 0x8000, 0);
  EXPECT_EQ((getKeyState(VK_CAPITAL) & 1) != 0, !before) << "the light stays when the key is let go";
  // A full press, down and up. It proves the second toggle and also leaves the lock as the test
  // found it.
  ASSERT_TRUE(injectKeyPress(VK_CAPITAL));
  EXPECT_EQ((getKeyState(VK_CAPITAL) & 1) != 0, before) << "the next press turns it back";
  destroyWindow(window);
  test::drainQueue();
}

}  // namespace
