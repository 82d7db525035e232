// Retrieval order, ranges, removal, quit and translation on one thread.

#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>
#include <vector>

#include "../windows/recording_window.h"
#include "plat/input.h"
#include "plat/queue.h"
#include "plat/thread.h"

namespace {

using namespace plat;

// Gives each test a live window, a drained queue and an empty message log, so that exact checks on
// order and counts hold.
class QueueOrder : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ensureClass("QueueOrderWindow");
    test::MessageLog::instance().clear();
    window = test::makeTopLevel("QueueOrderWindow");
    ASSERT_NE(window, nullptr);
    test::drainQueue();  // the first WM_PAINT
    // Cleared again because creating the window and draining the queue may have recorded messages.
    test::MessageLog::instance().clear();
  }
  void TearDown() override {
    destroyWindow(window);
    // All tests here share one thread and so one queue; leftovers would reach the next test.
    test::drainQueue();
  }
  HWND window = nullptr;
};

TEST_F(QueueOrder, PeekRangesTakeKeysThenMouseThenAnything) {
  // Posted out of order: the game's pump asks for keys first, then mouse.
  ASSERT_TRUE(postMessage(window, WM_USER + 1, 0, 0));
  ASSERT_TRUE(postMessage(window, WM_MOUSEMOVE, 0, 0));
  ASSERT_TRUE(postMessage(window, WM_KEYDOWN, 'A', 0));
  ASSERT_TRUE(postMessage(window, WM_LBUTTONDOWN, 0, 0));
  ASSERT_TRUE(postMessage(window, WM_KEYUP, 'A', 0));

  struct Step {
    UINT min, max, flags;
    bool found;
    UINT expected;
  };
  // The steps run in order on one queue, so each removal shapes what the next step finds. The
  // third key request fails although the mouse and user messages still wait, and a range of 0 to 0
  // takes any message, which leaves WM_USER + 1 for last although it was posted first.
  const Step steps[] = {
      {WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE, true, WM_KEYDOWN},  // looking leaves it
      {WM_KEYFIRST, WM_KEYLAST, PM_REMOVE, true, WM_KEYDOWN},
      {WM_KEYFIRST, WM_KEYLAST, PM_REMOVE, true, WM_KEYUP},
      {WM_KEYFIRST, WM_KEYLAST, PM_REMOVE, false, 0},
      {WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE, true, WM_MOUSEMOVE},
      {WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE, true, WM_LBUTTONDOWN},
      {WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE, false, 0},
      {0, 0, PM_REMOVE, true, WM_USER + 1},
      {0, 0, PM_REMOVE, false, 0},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    MSG msg;
    const bool found = peekMessage(&msg, nullptr, steps[i].min, steps[i].max, steps[i].flags) != 0;
    EXPECT_EQ(found, steps[i].found) << "step " << i;
    if (found) {
      EXPECT_EQ(msg.message, steps[i].expected) << "step " << i;
    }
  }
}

TEST_F(QueueOrder, HwndFilterSeparatesWindowAndThreadMessages) {
  ASSERT_TRUE(postThreadMessage(currentThreadId(), WM_USER + 7, 7, 0));
  ASSERT_TRUE(postMessage(window, WM_USER + 8, 8, 0));
  MSG msg;
  ASSERT_TRUE(peekMessage(&msg, window, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_USER + 8u);
  // The thread message is older and still queued, but it belongs to no window and must not pass
  // the window filter.
  EXPECT_FALSE(peekMessage(&msg, window, 0, 0, PM_REMOVE));
  ASSERT_TRUE(peekMessage(&msg, threadMessagesOnly(), 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_USER + 7u);
  EXPECT_EQ(msg.hwnd, nullptr);
}

TEST_F(QueueOrder, GetReturnsZeroForQuitAfterThePostedMessages) {
  // Quit is asked for first, yet the message posted afterwards comes out before it: quit waits
  // until the posted messages are gone.
  postQuitMessage(42);
  ASSERT_TRUE(postMessage(window, WM_USER, 0, 0));
  MSG msg;
  EXPECT_EQ(getMessage(&msg, nullptr, 0, 0), 1);
  EXPECT_EQ(msg.message, WM_USER);
  EXPECT_EQ(getMessage(&msg, nullptr, 0, 0), 0);
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 42u);
  EXPECT_FALSE(peekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) << "quit is delivered once";
}

TEST_F(QueueOrder, QuitIsSeenWhateverTheRange) {
  postQuitMessage(0);
  MSG msg;
  // WM_QUIT lies outside the key range, so a pump that asks only for keys still learns that it
  // should end.
  ASSERT_TRUE(peekMessage(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_QUIT);
}

TEST_F(QueueOrder, DispatchHandlesOneMessagePerCall) {
  ASSERT_TRUE(postMessage(window, WM_USER + 1, 0, 0));
  ASSERT_TRUE(postMessage(window, WM_USER + 2, 0, 0));
  MSG msg;
  ASSERT_TRUE(peekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  dispatchMessage(&msg);
  // The second message was neither removed nor dispatched, so only the first may appear in the
  // log.
  EXPECT_EQ(test::MessageLog::instance().codes(window), std::vector<UINT>{WM_USER + 1});
}

TEST_F(QueueOrder, PostsToStaleOrUnknownTargetsFail) {
  HWND doomed = test::makeTopLevel("QueueOrderWindow");
  destroyWindow(doomed);
  EXPECT_FALSE(postMessage(doomed, WM_USER, 0, 0));
  EXPECT_FALSE(postThreadMessage(0x7FFFFFF0u, WM_USER, 0, 0));
  // A null message pointer gives -1, distinct from the 0 that means quit. A loop that tests only
  // for nonzero would keep running on it.
  EXPECT_EQ(getMessage(nullptr, nullptr, 0, 0), -1);
}

TEST_F(QueueOrder, AFullQueueRefusesFurtherPosts) {
  // The loop condition allows one post beyond the limit, so a queue that never refuses ends with a
  // count of kQueueLimit + 1 and a failed check, not an endless loop.
  size_t accepted = 0;
  while (accepted <= kQueueLimit && postMessage(window, WM_USER, 0, 0)) ++accepted;
  EXPECT_EQ(accepted, kQueueLimit);
  MSG msg;
  while (peekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
  // Draining the queue must make room again.
  EXPECT_TRUE(postMessage(window, WM_USER, 0, 0));
}

// Characters come from text input; translation adds only those of the keys
// that make no text, so nothing is typed twice.
TEST(Translate, OnlyEscEnterBackspaceAndTabTypeACharacter) {
  struct Case {
    UINT key;
    int expected;  // 0: no character
  };
  const Case cases[] = {
      {VK_ESCAPE, 27}, {VK_RETURN, 13}, {VK_BACK, 8},   {VK_TAB, 9},      {VK_SPACE, 0},  {'A', 0},
      {'7', 0},        {VK_OEM_1, 0},   {VK_NUMPAD0 + 5, 0}, {VK_LEFT, 0},    {VK_F1, 0},     {VK_SHIFT, 0},
  };
  for (const auto& c : cases) {
    MSG key;
    key.message = WM_KEYDOWN;
    key.wParam = c.key;
    key.lParam = keyLParam(c.key, false, false);
    EXPECT_EQ(translateMessage(&key) != 0, c.expected != 0) << "key " << c.key;
    MSG typed;
    if (c.expected) {
      ASSERT_TRUE(peekMessage(&typed, nullptr, 0, 0, PM_REMOVE));
      EXPECT_EQ(typed.message, WM_CHAR);
      EXPECT_EQ(static_cast<int>(typed.wParam), c.expected) << "key " << c.key;
      EXPECT_EQ(typed.lParam & 0x80000000, 0) << "bit 31 clear on press";
    }
    // For keys with a character this rules out a second one; for the others it rules out any.
    EXPECT_FALSE(peekMessage(&typed, nullptr, 0, 0, PM_REMOVE));
  }
  MSG up;
  up.message = WM_KEYUP;
  up.wParam = VK_RETURN;
  EXPECT_FALSE(translateMessage(&up)) << "only key-down types";
}

TEST(Translate, TextInputTypesWindows1252AndDropsTheRest) {
  test::ensureClass("QueueTextWindow");
  HWND window = test::makeTopLevel("QueueTextWindow");
  // Injected text goes to the window with the focus, so it is set before anything is typed.
  setFocus(window);
  test::drainQueue();
  // a, e acute, euro sign, a CJK character (not in the code page), left double quote.
  ASSERT_TRUE(injectTextInput("a\xC3\xA9\xE2\x82\xAC\xE4\xB8\xAD\xE2\x80\x9C"));
  std::vector<WPARAM> typed;
  MSG msg;
  while (peekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
    if (msg.message == WM_CHAR) typed.push_back(msg.wParam);
  // Five characters go in and four come out. In Windows-1252 e acute is 0xE9, the euro sign 0x80
  // and the left double quote 0x93; the CJK character has no code there and is skipped without
  // failing the call.
  EXPECT_EQ(typed, (std::vector<WPARAM>{'a', 0xE9, 0x80, 0x93}));
  EXPECT_FALSE(injectTextInput("\xC3")) << "text cut inside a character is refused";
  // C0 80 spells the zero character in two bytes where UTF-8 allows only one.
  EXPECT_FALSE(injectTextInput("\xC0\x80")) << "an overlong form is refused";
  destroyWindow(window);
}

// The state of Shift belongs to the moment of the key, however late the
// messages are looked at: a batch of keys keeps what each one had.
TEST(Translate, EachKeyMessageKeepsTheModifiersOfItsMoment) {
  test::ensureClass("QueueShiftWindow");
  HWND window = test::makeTopLevel("QueueShiftWindow");
  setFocus(window);
  test::drainQueue();
  ASSERT_TRUE(injectKeyDown(VK_SHIFT));
  ASSERT_TRUE(injectKeyPress('A'));
  ASSERT_TRUE(injectKeyUp(VK_SHIFT));
  ASSERT_TRUE(injectKeyPress('B'));
  std::vector<std::pair<WPARAM, bool>> downs;  // key, shift held
  MSG msg;
  while (peekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
    if (msg.message == WM_KEYDOWN) downs.emplace_back(msg.wParam, (msg.inputState & MK_SHIFT) != 0);
  // Everything is read after Shift has gone up again. If the state were taken at reading time, A
  // would come out without Shift; the press of Shift itself already counts as held.
  EXPECT_EQ(downs, (std::vector<std::pair<WPARAM, bool>>{{VK_SHIFT, true}, {'A', true}, {'B', false}}));
  destroyWindow(window);
}

TEST(Translate, InjectedKeysCarryTheirTransitionBit) {
  test::ensureClass("QueueKeyWindow");
  HWND window = test::makeTopLevel("QueueKeyWindow");
  setFocus(window);
  test::drainQueue();
  injectKeyPress(VK_ESCAPE);
  MSG msg;
  ASSERT_TRUE(peekMessage(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_KEYDOWN);
  EXPECT_EQ(msg.lParam & 0x80000000, 0);
  // The key-up is already queued at this point, so the new character has to be placed ahead of it.
  translateMessage(&msg);
  ASSERT_TRUE(peekMessage(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_CHAR) << "the character comes before the key-up";
  EXPECT_EQ(msg.wParam, 27u);
  ASSERT_TRUE(peekMessage(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_KEYUP);
  // Bit 31 is clear on a press and set on a release.
  EXPECT_NE(static_cast<uint32_t>(msg.lParam) & 0x80000000u, 0u);
  destroyWindow(window);
}

// A key waits for whichever window has the focus when it is read, as a
// keyboard's queue does; a key typed before the focus moved follows it.
TEST(KeyAddressing, AKeyGoesToTheFocusOfTheTimeItIsRead) {
  test::ensureClass("QueueFocusWindow");
  HWND top = test::makeTopLevel("QueueFocusWindow");
  struct Case {
    const char* name;
    bool destroyFirst;  // the window that had the focus goes before the read
  };
  for (const Case c : {Case{"focus moved", false}, Case{"focused window destroyed", true}}) {
    SCOPED_TRACE(c.name);
    HWND first = test::makeChild("QueueFocusWindow", top, 0, 0, 20, 20, 1);
    HWND second = test::makeChild("QueueFocusWindow", top, 30, 0, 20, 20, 2);
    setFocus(first);
    test::drainQueue();
    // A press queues key-down and key-up, and the text adds a character, so three messages are
    // waiting when the focus moves.
    ASSERT_TRUE(injectKeyPress('K'));
    ASSERT_TRUE(injectTextInput("k"));
    // The keys must survive the loss of the window that had the focus when they were typed.
    if (c.destroyFirst) destroyWindow(first);
    setFocus(second);
    std::vector<std::pair<UINT, HWND>> seen;
    MSG msg;
    while (peekMessage(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) seen.emplace_back(msg.message, msg.hwnd);
    EXPECT_EQ(seen, (std::vector<std::pair<UINT, HWND>>{{WM_KEYDOWN, second}, {WM_KEYUP, second}, {WM_CHAR, second}}));
    // In the other case this window is already gone.
    if (!c.destroyFirst) destroyWindow(first);
    destroyWindow(second);
  }
  // A window filter looks at the window the key goes to now.
  HWND only = test::makeChild("QueueFocusWindow", top, 0, 0, 20, 20, 3);
  setFocus(top);
  test::drainQueue();
  ASSERT_TRUE(injectKeyDown('L'));
  setFocus(only);
  MSG msg;
  // The key was typed while the parent had the focus, but it now belongs to the child, so a filter
  // on the parent finds nothing.
  EXPECT_FALSE(peekMessage(&msg, top, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE));
  ASSERT_TRUE(peekMessage(&msg, only, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
  EXPECT_EQ(msg.wParam, static_cast<WPARAM>('L'));
  EXPECT_EQ(msg.inputState & 0x80000000u, 0u) << "the queue's own mark stays inside";
  // Releases the key so that it doesn't stay held for later tests; the drain below takes the
  // message away.
  injectKeyUp('L');
  destroyWindow(top);
  test::drainQueue();
}

// The space bar types its blank after the key, as the screen's text input
// brings it; with Alt held it types nothing (a system key).
TEST(KeyAddressing, AnInjectedSpaceKeyTypesABlank) {
  test::ensureClass("QueueSpaceWindow");
  HWND window = test::makeTopLevel("QueueSpaceWindow");
  setFocus(window);
  test::drainQueue();
  // Reads and translates like a real pump. Translation makes no character for the space bar, so a
  // blank seen here comes from the injection, and a second one would show that both had typed it.
  const auto typed = [] {
    std::vector<std::pair<UINT, WPARAM>> seen;
    MSG msg;
    while (peekMessage(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
      seen.emplace_back(msg.message, msg.wParam);
      translateMessage(&msg);
    }
    return seen;
  };
  ASSERT_TRUE(injectKeyPress(VK_SPACE));
  // The blank must come between press and release.
  EXPECT_EQ(typed(), (std::vector<std::pair<UINT, WPARAM>>{{WM_KEYDOWN, VK_SPACE}, {WM_CHAR, ' '}, {WM_KEYUP, VK_SPACE}}));
  ASSERT_TRUE(injectKeyDown(VK_MENU));
  ASSERT_TRUE(injectKeyPress(VK_SPACE));
  ASSERT_TRUE(injectKeyUp(VK_MENU));
  // Only the absence of a character is checked; which key messages Alt brings is left open.
  for (const auto& [message, key] : typed()) EXPECT_NE(message, static_cast<UINT>(WM_CHAR)) << "Alt+Space typed " << key;
  destroyWindow(window);
}

// A procedure that raises: the exception must leave dispatch and a same-thread send.
LRESULT raisingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER + 99) throw std::runtime_error("raised by the procedure");
  return defWindowProc(hwnd, message, wParam, lParam);
}

TEST(Exceptions, RaisedByAProcedureReachTheCallersHandler) {
  test::ensureClass("QueueRaisingWindow", raisingProc);
  HWND window = test::makeTopLevel("QueueRaisingWindow");
  ASSERT_NE(window, nullptr);
  test::drainQueue();
  ASSERT_TRUE(postMessage(window, WM_USER + 99, 0, 0));
  MSG msg;
  ASSERT_TRUE(peekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  // The message was already removed from the queue, so the failed dispatch does not leave it to be
  // met again.
  EXPECT_THROW(dispatchMessage(&msg), std::runtime_error);
  EXPECT_THROW(sendMessage(window, WM_USER + 99, 0, 0), std::runtime_error);
  // Nothing is left locked: the window system still works.
  EXPECT_TRUE(postMessage(window, WM_USER, 0, 0));
  EXPECT_TRUE(peekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  // Destroying the window calls the same procedure once more, which must still work after two
  // exceptions.
  EXPECT_TRUE(destroyWindow(window));
}

}  // namespace
