// Real X input (xdotool) reaches a program that waits in a plain getMessage
// loop at once: clicks, keys of every kind, typed text and the close button.
#include <algorithm>
#include <atomic>
#include <thread>

#include "SdlFixture.h"
#include "plat/input.h"
#include "plat/keys.h"
#include "plat/thread.h"
#include "plat/timer.h"

namespace plat::test {
namespace {

class SdlInput : public SdlDisplay {};

TEST_F(SdlInput, ABlockedGetMessageGetsEveryInputAtOnce) {
  HWND window = topLevel("input", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 20, 30, 200, 120);
  ASSERT_NE(window, nullptr);
  RECT frame;
  ASSERT_TRUE(getWindowRect(window, &frame));
  POINT corner{0, 0};
  ASSERT_TRUE(clientToScreen(window, &corner));

  // The inputs come from another thread while this one only waits in getMessage:
  // no timer runs, so nothing but the input itself can wake it.
  std::atomic<bool> sent{false};
  std::thread user([&] {
    x.waitForFocusedWindow("input");
    const std::string cx = std::to_string(corner.x + 15), cy = std::to_string(corner.y + 25);
    x.xdotool({"mousemove", "--sync", cx, cy});
    x.xdotool({"click", "1"});
    x.xdotool({"click", "2"});
    x.xdotool({"key", "semicolon", "KP_Add", "shift+a", "Return"});
    // A French layout, where e acute has a key of its own (the 2), typed
    // through text input.
    runProgram({"setxkbmap", "-display", x.display(), "fr"});
    x.xdotool({"type", "\xC3\xA9"});
    // The caption's close button, at the right end of the caption.
    x.xdotool({"mousemove", "--sync", std::to_string(frame.right - 12), std::to_string(frame.top + 10)});
    x.xdotool({"click", "1"});
    sent = true;
  });
  // A watchdog, so a lost wake-up fails the test instead of hanging it.
  const ThreadId self = currentThreadId();
  std::thread watchdog([&] {
    waitUntil([&] { return false; }, 20000);
    (void)postThreadMessage(self, WM_QUIT, 1, 0);
  });
  watchdog.detach();
  MSG msg;
  bool closed = false;
  while (!closed && getMessage(&msg, nullptr, 0, 0) > 0) {
    translateMessage(&msg);
    dispatchMessage(&msg);
    closed = !Recorder::instance().of(WM_CLOSE).empty();
  }
  user.join();
  ASSERT_TRUE(closed) << "WM_CLOSE never came (the last message was " << msg.message << ")";

  const auto downs = Recorder::instance().of(WM_LBUTTONDOWN);
  std::string order;
  for (const Seen& s : Recorder::instance().all()) order += std::to_string(s.message) + " ";
  ASSERT_FALSE(downs.empty()) << "seen: " << order;
  EXPECT_EQ(static_cast<int16_t>(loWord(static_cast<uintptr_t>(downs[0].lParam))), 15);
  EXPECT_EQ(static_cast<int16_t>(hiWord(static_cast<uintptr_t>(downs[0].lParam))), 25);
  EXPECT_FALSE(Recorder::instance().of(WM_MBUTTONDOWN).empty()) << "the middle button";

  std::vector<WPARAM> keys, chars;
  for (const Seen& s : Recorder::instance().all()) {
    if (s.message == WM_KEYDOWN) keys.push_back(s.wParam);
    if (s.message == WM_CHAR) chars.push_back(s.wParam);
  }
  const std::vector<WPARAM> wantKeys = {VK_OEM_1, VK_ADD, VK_SHIFT, 'A', VK_RETURN};
  for (WPARAM k : wantKeys)
    EXPECT_NE(std::find(keys.begin(), keys.end(), k), keys.end()) << "key-down of VK " << k;
  EXPECT_EQ(chars, (std::vector<WPARAM>{';', '+', 'A', 13, 0xE9})) << "each character once, in Windows-1252";
  destroyWindow(window);
}

TEST_F(SdlInput, KeysCarryTheShiftStateOfTheirMoment) {
  HWND window = topLevel("shift", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(pumpUntil([&] { return getActiveWindow() == window; }));
  ASSERT_TRUE(x.waitForFocusedWindow("shift")) << "the active window has the keyboard";
  // A batch: every event is in before the first message is looked at.
  ASSERT_TRUE(x.xdotool({"key", "shift+b", "c"}));
  std::vector<MSG> taken;
  const DWORD start = tickCount();
  auto count = [&](UINT message) {
    return std::count_if(taken.begin(), taken.end(), [&](const MSG& m) { return m.message == message; });
  };
  while (count(WM_CHAR) < 2 && tickCount() - start < 5000) {
    MSG msg;
    if (!waitForMessage(100)) continue;
    // Keys are kept as they came; the rest (painting) is handled.
    while (peekMessage(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) taken.push_back(msg);
    while (peekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) dispatchMessage(&msg);
  }
  bool sawB = false, sawC = false;
  std::string typed;
  for (const MSG& m : taken) {
    if (m.message == WM_KEYDOWN && m.wParam == 'B') sawB = (m.inputState & MK_SHIFT) != 0;
    if (m.message == WM_KEYDOWN && m.wParam == 'C') sawC = (m.inputState & MK_SHIFT) == 0;
    if (m.message == WM_CHAR) typed.push_back(static_cast<char>(m.wParam));
  }
  EXPECT_TRUE(sawB) << "B was pressed with Shift held";
  EXPECT_TRUE(sawC) << "C was pressed after Shift was let go";
  EXPECT_EQ(typed, "Bc");
  destroyWindow(window);
}

TEST_F(SdlInput, ALongTextTypedInOneGoArrivesWhole) {
  HWND window = topLevel("long", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(x.waitForFocusedWindow("long"));
  // Letters, digits, blanks and shifted signs, 300 in all, in one injection.
  std::string text;
  const std::string alphabet = "abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789 !?.,;:()";
  while (text.size() < 300) text += alphabet;
  text.resize(300);
  std::atomic<bool> done{false};
  std::thread user([&] {
    x.xdotool({"type", "--delay", "0", text});
    done = true;
  });
  const bool arrived = pumpUntil([&] { return done && Recorder::instance().of(WM_CHAR).size() >= text.size(); }, 30000);
  user.join();
  ASSERT_TRUE(arrived || pumpUntil([&] { return Recorder::instance().of(WM_CHAR).size() >= text.size(); }, 2000))
      << Recorder::instance().of(WM_CHAR).size() << " characters arrived";
  std::string typed;
  for (const Seen& s : Recorder::instance().of(WM_CHAR)) typed.push_back(static_cast<char>(s.wParam));
  EXPECT_EQ(typed, text);
  destroyWindow(window);
}

}  // namespace
}  // namespace plat::test
