// Window features on a real screen: message boxes drawn and answered, real
// focus activating windows, the pointer hidden by the show-cursor counter,
// scroll bars driven with the mouse.
#include <future>
#include <map>
#include <thread>

#include "SdlFixture.h"
#include "plat/dialog.h"
#include "plat/gdi.h"
#include "plat/msgbox.h"
#include "plat/scroll.h"

#if ZEV_TEST_HAVE_SDL2
#include <SDL2/SDL.h>
#endif

namespace plat::test {
namespace {

// Drives real windows with xdotool on a private X screen and checks both sides: what the screen
// shows or focuses, and what plat reports or delivers. Windows made on the test thread get their
// messages only while pumpUntil runs, so a wait on recorded messages has to pump. The Recorder is
// shared by every window of the class, so the tests clear it just before the input whose messages
// they judge. Input goes to whichever window has the X focus, which is why the tests wait for that
// focus before typing.
class SdlWindows : public SdlDisplay {
 protected:
  // A case run with and without a window manager.
  void typingStaysWithTheActiveWindow();
};

TEST_F(SdlWindows, AMessageBoxIsDrawnAndAnsweredWithTheMouseAndTheKeys) {
  resetMessageBoxAutomation();
  struct Case {
    const char* caption;
    UINT style;
    const char* how;  // "click-no", "key-n", "return", "escape"
    // The button that ends the box. MB_DEFBUTTON2 makes Cancel the default of the third box, so
    // Return gives IDCANCEL; the fourth has only an OK button, so Escape gives IDOK.
    int expected;
  } cases[] = {
      {"First", MB_YESNO | MB_ICONQUESTION, "click-no", IDNO},
      {"Second", MB_YESNO, "key-n", IDNO},
      {"Third", MB_OKCANCEL | MB_DEFBUTTON2, "return", IDCANCEL},
      {"Fourth", MB_OK | MB_ICONERROR, "escape", IDOK},
  };
  for (const Case& c : cases) {
    // messageBox returns only once it is answered, so it runs on a thread of its own while this
    // one plays the user. Capturing by reference works because the future is finished before the
    // iteration's variables go.
    auto answer = std::async(std::launch::async, [&] {
      return messageBox(nullptr, "Remove the downloaded files?\nThey are fetched again later.", c.caption, c.style);
    });
    // The title search wants exactly one match, so each case has its own caption.
    ASSERT_TRUE(x.waitForFocusedWindow(c.caption)) << c.caption;
    HWND box = findWindow(kDialogClass, c.caption);
    ASSERT_NE(box, nullptr);
    RECT client;
    ASSERT_TRUE(getClientRect(box, &client));
    // Half the client size, then moved to screen coordinates. With a client height of 120 the
    // centre is at 60, and the probe below looks at 60 + 60 - 2 = 118, two pixels inside the
    // bottom edge.
    POINT centre{client.right / 2, client.bottom / 2};
    ASSERT_TRUE(clientToScreen(box, &centre));
    // The face colour of the fixed light theme, just above the box's bottom edge.
    EXPECT_TRUE(screenShows(centre.x, centre.y + client.bottom / 2 - 2, 0xC0C0C0)) << "the box is drawn";
    const std::string how = c.how;
    if (how == "click-no") {
      RECT no{};
      // Window rectangles are in screen coordinates, so the button's middle can go to xdotool as
      // it is.
      ASSERT_TRUE(getWindowRect(getDlgItem(box, IDNO), &no));
      ASSERT_TRUE(x.xdotool({"mousemove", "--sync", std::to_string((no.left + no.right) / 2),
                             std::to_string((no.top + no.bottom) / 2), "click", "1"}));
    } else if (how == "key-n") {
      ASSERT_TRUE(x.xdotool({"key", "n"}));
    } else if (how == "return") {
      ASSERT_TRUE(x.xdotool({"key", "Return"}));
    } else {
      ASSERT_TRUE(x.xdotool({"key", "Escape"}));
    }
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(10)), std::future_status::ready) << c.caption;
    EXPECT_EQ(answer.get(), c.expected) << c.caption;
    EXPECT_FALSE(isWindow(box)) << "the box's window goes with it";
  }
}

TEST_F(SdlWindows, RealFocusActivatesTheWindowThatGetsIt) {
  HWND first = topLevel("first", WS_POPUP | WS_VISIBLE, 10, 10, 100, 100);
  HWND second = topLevel("second", WS_POPUP | WS_VISIBLE, 200, 10, 100, 100);
  ASSERT_TRUE(first && second);
  // The second window must have the focus first; otherwise giving it to the first would change
  // nothing.
  ASSERT_TRUE(x.waitForFocusedWindow("second"));
  ASSERT_TRUE(pumpUntil([&] { return getActiveWindow() == second; }));
  // Drops the activations from creating the windows, so that only the focus change can satisfy the
  // check below.
  Recorder::instance().clear();
  ASSERT_TRUE(x.xdotool({"search", "--name", "^first$", "windowfocus", "--sync"}));
  ASSERT_TRUE(pumpUntil([&] { return getActiveWindow() == first; })) << "the window with the keyboard is active";
  bool told = false;
  for (const Seen& s : Recorder::instance().of(WM_ACTIVATE))
    if (s.hwnd == first && loWord(s.wParam) != WA_INACTIVE) told = true;
  EXPECT_TRUE(told) << "WM_ACTIVATE reached the window";
  destroyWindow(first);
  destroyWindow(second);
}

// What each window was typed, from the WM_CHAR it got.
std::map<HWND, std::string> typedInto() {
  // A window gets an entry with its first character, so comparing the whole map also proves that
  // no other window was typed into.
  std::map<HWND, std::string> typed;
  for (const Seen& s : Recorder::instance().of(WM_CHAR)) typed[s.hwnd].push_back(static_cast<char>(s.wParam));
  return typed;
}

// As at the shell's start-up: the window the user types into is active when
// a status window is shown beside it without being activated. The keys stay
// with the active window; activated, the status window gets them.
void SdlWindows::typingStaysWithTheActiveWindow() {
  HWND login = topLevel("login", WS_POPUP | WS_VISIBLE, 10, 10, 200, 100);
  ASSERT_NE(login, nullptr);
  const std::string loginId = x.waitForVisibleWindow("login");
  ASSERT_TRUE(x.waitForFocusedWindow("login")) << "login " << loginId << ", the focus on " << x.focusedWindow()
                                               << ", active " << getActiveWindow();
  // Created without WS_VISIBLE, so that the SW_SHOWNA below is what shows it, without activating
  // it.
  HWND status = topLevel("status", WS_POPUP, 300, 10, 200, 100);
  ASSERT_NE(status, nullptr);
  showWindow(status, SW_SHOWNA);
  // The status window must be on the screen before the focus is checked, or the check could pass
  // before the window had a chance to take the keyboard.
  const std::string statusId = x.waitForVisibleWindow("status");
  ASSERT_FALSE(statusId.empty());
  ASSERT_TRUE(x.waitForFocusedWindow("login")) << "the keyboard stays with the active window";
  Recorder::instance().clear();
  ASSERT_TRUE(x.xdotool({"type", "abc"}));
  // Counts characters in any window; the map comparison then tells where they went.
  ASSERT_TRUE(pumpUntil([] { return Recorder::instance().of(WM_CHAR).size() >= 3; })) << "every key arrived";
  EXPECT_EQ(typedInto(), (std::map<HWND, std::string>{{login, "abc"}}));
  EXPECT_EQ(getActiveWindow(), login);
  // The X focus is checked apart from plat's active window, since the two could disagree.
  EXPECT_EQ(x.focusedWindow(), loginId);

  // The status window activated the way a program does: the keys follow.
  setForegroundWindow(status);
  ASSERT_TRUE(x.waitForFocusedWindow("status"));
  Recorder::instance().clear();
  ASSERT_TRUE(x.xdotool({"type", "de"}));
  ASSERT_TRUE(pumpUntil([] { return Recorder::instance().of(WM_CHAR).size() >= 2; }));
  EXPECT_EQ(typedInto(), (std::map<HWND, std::string>{{status, "de"}}));
  EXPECT_EQ(getActiveWindow(), status);
  destroyWindow(status);
  destroyWindow(login);
}

TEST_F(SdlWindows, TypingReachesTheActivatedWindowAndNotOneShownBesideIt) { typingStaysWithTheActiveWindow(); }

// Repeats the same typing steps with openbox running, where a window manager also has a say in the
// focus. Without openbox the case is skipped.
class SdlWindowsUnderAWindowManager : public SdlWindows {
 protected:
  void SetUp() override { startScreen(640, 480, true); }
};

TEST_F(SdlWindowsUnderAWindowManager, TypingReachesTheActivatedWindowAndNotOneShownBesideIt) {
  typingStaysWithTheActiveWindow();
}

#if ZEV_TEST_HAVE_SDL2
TEST_F(SdlWindows, TheShowCursorCounterHidesTheRealPointer) {
  HWND window = topLevel("pointer", WS_POPUP | WS_VISIBLE, 10, 10, 100, 100);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(x.waitForFocusedWindow("pointer"));
  // The counter starts at 0 and the pointer shows while it is 0 or more. The calls take it to -1,
  // -2, -1 and 0, so only the first hide and the last show change the pointer.
  EXPECT_EQ(showCursor(false), -1);
  // SDL's own state is polled, as it need not have changed by the time showCursor returns.
  EXPECT_TRUE(waitUntil([] { return SDL_ShowCursor(SDL_QUERY) == SDL_DISABLE; }));
  EXPECT_EQ(showCursor(false), -2);
  EXPECT_EQ(showCursor(true), -1);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE) << "still hidden below 0";
  EXPECT_EQ(showCursor(true), 0);
  EXPECT_TRUE(waitUntil([] { return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE; }));
  destroyWindow(window);
}
#endif

TEST_F(SdlWindows, ScrollBarClicksArriveAsScrollRequests) {
  HWND window = topLevel("scrolling", WS_POPUP | WS_VSCROLL | WS_VISIBLE, 20, 20, 200, 200);
  ASSERT_NE(window, nullptr);
  SCROLLINFO info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMin = 0;
  info.nMax = 999;
  // A page of 100 in a range of 1000 keeps the thumb to about a tenth of the track, which leaves
  // room to click beside it.
  info.nPage = 100;
  setScrollInfo(window, SB_VERT, &info, 1);
  ASSERT_TRUE(x.waitForFocusedWindow("scrolling"));
  RECT frame;
  ASSERT_TRUE(getWindowRect(window, &frame));
  const std::string barX = std::to_string(frame.right - 8);
  // The arrow at the bottom, then the track below the thumb.
  ASSERT_TRUE(x.xdotool({"mousemove", "--sync", barX, std::to_string(frame.bottom - 8), "click", "1"}));
  // 40 pixels up from the bottom edge is past the arrow button and still on the track, so this
  // click asks for a page, not a line.
  ASSERT_TRUE(x.xdotool({"mousemove", "--sync", barX, std::to_string(frame.bottom - 40), "click", "1"}));
  // Each click gives two messages, the request and then SB_ENDSCROLL, so two clicks make four.
  ASSERT_TRUE(pumpUntil([] { return Recorder::instance().of(WM_VSCROLL).size() >= 4; }));
  std::vector<WORD> codes;
  for (const Seen& s : Recorder::instance().of(WM_VSCROLL)) codes.push_back(loWord(s.wParam));
  EXPECT_EQ(codes, (std::vector<WORD>{SB_LINEDOWN, SB_ENDSCROLL, SB_PAGEDOWN, SB_ENDSCROLL}));
  destroyWindow(window);
}

}  // namespace
}  // namespace plat::test
