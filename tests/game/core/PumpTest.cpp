/*
 * Drives the message pump on the test's own thread: messages are posted to a real window, the pump
 * is run, and the tests look at what reached the window procedure, the key queue and the
 * application object. The pump keeps its state in the game thread record, which the fixture resets
 * around each test together with the file's own recording variables. Errors raised while pumping
 * come out through xGuard as a code, so a test can check both the code and what was left undone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "duvo/core/EventCodes.h"
#include "duvo/core/xError.h"
#include "duvo/core/xErrorCodes.h"
#include "game/core/GameThreadState.h"
#include "game/core/xKeyQueue.h"
#include "game/core/xPump.h"
#include "plat/input.h"
#include "plat/messages.h"
#include "plat/queue.h"
#include "plat/thread.h"
#include "plat/window.h"

namespace {

// Window procedures are plain functions without access to the fixture, so they record here; SetUp
// clears both variables.
std::vector<std::string> dispatched;
bool destructorRan = false;

// Shows whether a raise unwinds the stack: the flag is set only if the destructor of the local in
// recordingProc runs.
struct Guarded {
  ~Guarded() { destructorRan = true; }
};

constexpr plat::UINT kRaiseInProcedure = 0x400 + 9;
constexpr plat::UINT kConsumedByHook = 0x400 + 10;

// Records keys, clicks, characters and messages from 0x400 up as decimal numbers, so WM_KEYDOWN
// appears as "256". The raise message is different: xThrow leaves the procedure with the code from
// wParam, and "after-raise" would appear only if it returned.
plat::LRESULT recordingProc(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
  if (message == kRaiseInProcedure) {
    Guarded local;
    xThrow(static_cast<int16_t>(wParam));
    dispatched.push_back("after-raise");
    return 0;
  }
  if (message == plat::WM_KEYDOWN || message == plat::WM_LBUTTONDOWN || message == plat::WM_CHAR ||
      message >= 0x400) {
    dispatched.push_back(std::to_string(message));
    return 0;
  }
  return plat::defWindowProc(hwnd, message, wParam, lParam);
}

// The pump offers each message wrapped in WM_GAME_HOOK, with lParam pointing to the original MSG.
// A result of 1 consumes the message and 0 lets it go on to its window.
plat::LRESULT hookProc(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
  if (message == WM_GAME_HOOK) {
    auto* msg = reinterpret_cast<plat::MSG*>(lParam);
    dispatched.push_back("hook:" + std::to_string(msg->message));
    return msg->message == kConsumedByHook || msg->message == plat::WM_KEYDOWN ? 1 : 0;
  }
  return plat::defWindowProc(hwnd, message, wParam, lParam);
}

class TestApplication : public XApplication {
 public:
  void Start() override {}
  void RunStep() override {}
  void Restart() override {}
  void Close() override { ++closes; }
  void Activate(int16_t active) override { activations.push_back(active); }
  void Escape() override {
    // Counted before the raise, so a call that ends in an error is still visible.
    ++escapes;
    if (escapeRaises) xThrow(escapeRaises);
  }
  int closes = 0;
  int escapes = 0;
  int16_t escapeRaises = 0;
  std::vector<int16_t> activations;
};

plat::HWND makeWindow(const char* className, plat::WNDPROC proc) {
  plat::WindowClass windowClass;
  windowClass.windowProc = proc;
  windowClass.className = className;
  plat::registerClass(windowClass);
  return plat::createWindow(0, className, "", plat::WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                            nullptr);
}

class Pump : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ensureMessageQueue();
    // Messages left on this thread by an earlier test, a WM_QUIT among them, would otherwise be
    // pumped in this one.
    drain();
    xGameThread() = GameThreadState{};
    xGameThread().application = &app;
    xKeyQueueClear();
    xErrorCode = 0;
    dispatched.clear();
    destructorRan = false;
    window = makeWindow("PumpTestWindow", &recordingProc);
    ASSERT_NE(window, nullptr);
  }
  void TearDown() override {
    drain();
    if (window) plat::destroyWindow(window);
    // The record points to app, a member of this fixture, and must not keep that pointer once the
    // fixture is gone.
    xGameThread() = GameThreadState{};
  }
  void drain() {
    plat::MSG msg;
    while (plat::peekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE)) {
    }
  }
  void post(plat::UINT message, plat::WPARAM wParam = 0, plat::LPARAM lParam = 0) {
    ASSERT_TRUE(plat::postMessage(window, message, wParam, lParam));
  }
  // Pumps until nothing is left; returns the code a raise brought, if any.
  int16_t pumpAll() {
    // The limit of 50 calls ends the loop without having to know when the queue is empty, and is
    // far above what a test posts. A raise ends it early and leaves later messages queued.
    return xGuard([] {
      for (int i = 0; i < 50; ++i) xPumpMessage();
    });
  }

  TestApplication app;
  plat::HWND window = nullptr;
};

TEST_F(Pump, KeysFirstThenMouseThenTheRestOneMessagePerCall) {
  // Posted in the reverse of the expected order, so arrival order alone cannot pass: 256 is the
  // key, 513 the click and 1025 the 0x400 + 1 message.
  post(0x400 + 1);
  post(plat::WM_LBUTTONDOWN);
  post(plat::WM_KEYDOWN, plat::VK_HOME, plat::keyLParam(plat::VK_HOME, false, false));
  xPumpMessage();
  EXPECT_EQ(dispatched, (std::vector<std::string>{"256"}));
  xPumpMessage();
  xPumpMessage();
  EXPECT_EQ(dispatched, (std::vector<std::string>{"256", "513", "1025"}));
}

TEST_F(Pump, NavigationKeyDownsAndCharactersFillTheKeyQueue) {
  struct Case {
    plat::UINT key;
    int16_t code;
  };
  const Case cases[] = {{plat::VK_UP, 16},    {plat::VK_DOWN, 17},  {plat::VK_LEFT, 18},  {plat::VK_RIGHT, 19},
                        {plat::VK_PRIOR, 20}, {plat::VK_NEXT, 21},  {plat::VK_INSERT, 22}, {plat::VK_DELETE, 23},
                        {plat::VK_HOME, 24},  {plat::VK_END, 25}};
  for (const Case& c : cases) {
    post(plat::WM_KEYDOWN, c.key, plat::keyLParam(c.key, false, false));
    pumpAll();
    EXPECT_EQ(xKeyQueueGet(KEYQ_NO_WAIT), c.code) << c.key;
    // A second read gives 0, which proves that one key press queues exactly one code.
    EXPECT_EQ(xKeyQueueGet(KEYQ_NO_WAIT), 0) << c.key;
  }
  post(plat::WM_CHAR, 'x', 0);
  post(plat::WM_CHAR, 'y', static_cast<plat::LPARAM>(0x80000000u));  // bit 31 set: not a press
  post(plat::WM_CHAR, 216, 0);
  pumpAll();
  EXPECT_EQ(xKeyQueueGet(KEYQ_NO_WAIT), 'x');
  EXPECT_EQ(xKeyQueueGet(KEYQ_NO_WAIT), 216);
  EXPECT_EQ(xKeyQueueGet(KEYQ_NO_WAIT), 0);
}

TEST_F(Pump, EscRunsTheApplicationsEscapeUnlessBusy) {
  post(plat::WM_CHAR, 27, 0);
  pumpAll();
  EXPECT_EQ(app.escapes, 1);
  // An ESC handled by the application must not also reach the key queue as character 27.
  EXPECT_EQ(xKeyQueueCount(), 0);
  EXPECT_EQ(xGameThread().escapeBusy, 0);
  EXPECT_EQ(xGameThread().escapePending, 0);

  xGameThread().escapeBusy = 1;  // the control panel is shown
  post(plat::WM_CHAR, 27, 0);
  pumpAll();
  EXPECT_EQ(app.escapes, 1);
  EXPECT_EQ(xKeyQueueGet(KEYQ_NO_WAIT), 27);

  xGameThread().escapeBusy = 0;
  xGameThread().application = nullptr;  // no application: an ordinary character
  post(plat::WM_CHAR, 27, 0);
  pumpAll();
  EXPECT_EQ(xKeyQueueGet(KEYQ_NO_WAIT), 27);
}

// The flags have to be cleared on the way out of a raise as well; with escapeBusy left set, the
// next ESC would be queued as a character instead of reaching Escape.
TEST_F(Pump, ARaiseFromEscapeTravelsOnAndClearsTheFlags) {
  app.escapeRaises = ERR_FILE_WRITE;
  post(plat::WM_CHAR, 27, 0);
  EXPECT_EQ(pumpAll(), ERR_FILE_WRITE);
  EXPECT_EQ(xGameThread().escapeBusy, 0);
  EXPECT_EQ(xGameThread().escapePending, 0);
}

TEST_F(Pump, KeyQueueHoldsSixteenInOrder) {
  // Fills the queue with 101 to 116; the seventeenth push is refused with 0 and the queued keys
  // stay as they are.
  for (int16_t i = 1; i <= 16; ++i) EXPECT_EQ(xKeyQueuePush(static_cast<int16_t>(100 + i)), 1);
  EXPECT_EQ(xKeyQueuePush(117), 0);
  // Peeking leaves 101 in place, so the next read returns it again. The two real reads then leave
  // 16 - 2 = 14.
  EXPECT_EQ(xKeyQueueGet(KEYQ_PEEK | KEYQ_NO_PUMP), 101);
  EXPECT_EQ(xKeyQueueGet(KEYQ_NO_PUMP), 101);
  EXPECT_EQ(xKeyQueueGet(KEYQ_NO_PUMP), 102);
  EXPECT_EQ(xKeyQueueCount(), 14);
  xKeyQueueClear();
  EXPECT_EQ(xKeyQueueGet(KEYQ_NO_WAIT | KEYQ_NO_PUMP), 0);
}

TEST_F(Pump, QuitRaisesQuietEndAlsoInsideANestedKeyWait) {
  ASSERT_TRUE(plat::postThreadMessage(plat::currentThreadId(), plat::WM_QUIT, 0, 0));
  EXPECT_EQ(pumpAll(), ERR_QUIT);
  ASSERT_TRUE(plat::postThreadMessage(plat::currentThreadId(), plat::WM_QUIT, 0, 0));
  // Without the no-wait flag the call pumps until a key comes. None is posted here, so only the
  // raise for WM_QUIT ends the wait.
  EXPECT_EQ(xGuard([] { xKeyQueueGet(0); }), ERR_QUIT);
}

TEST_F(Pump, CloseAndActivationGoToTheApplication) {
  // The system uses the low four bits of a WM_SYSCOMMAND wParam itself, so SC_CLOSE must be
  // recognised with 0x3 added.
  post(plat::WM_SYSCOMMAND, plat::SC_CLOSE | 0x3, 0);
  post(plat::WM_ACTIVATE, plat::WA_CLICKACTIVE, 0);
  // Only the low word of wParam holds the activation state; the high word tells whether the window
  // is minimized. So 0x10000 with WA_INACTIVE still counts as 0, and WA_CLICKACTIVE, which is 2,
  // is passed on as 1.
  post(plat::WM_ACTIVATE, plat::WA_INACTIVE | 0x10000, 0);
  pumpAll();
  EXPECT_EQ(app.closes, 1);
  EXPECT_EQ(app.activations, (std::vector<int16_t>{1, 0}));
}

TEST_F(Pump, ARaiseInsideAWindowProcedureReachesThePumpsFrame) {
  post(kRaiseInProcedure, ERR_RECEIVE);
  post(0x400 + 2);
  EXPECT_EQ(pumpAll(), ERR_RECEIVE);
  EXPECT_TRUE(destructorRan);
  EXPECT_TRUE(dispatched.empty());  // nothing after the raise ran, the next message waits
  // The raise took only its own message off the queue, so pumping again delivers 0x400 + 2,
  // recorded as 1026.
  pumpAll();
  EXPECT_EQ(dispatched, (std::vector<std::string>{"1026"}));
}

TEST_F(Pump, HookWindowSeesEverythingFirstAndKeysStillQueue) {
  plat::HWND hook = makeWindow("PumpTestHook", &hookProc);
  xSetHookWindow(hook);
  xSetHookWindow(window);  // the first registration wins
  EXPECT_EQ(xGameThread().hookWindow, hook);
  post(kConsumedByHook);
  post(0x400 + 3);
  post(plat::WM_KEYDOWN, plat::VK_END, plat::keyLParam(plat::VK_END, false, false));
  pumpAll();
  // The key comes first although it was posted last. The hook consumes 256 and 1034, so only 1027
  // also reaches its own window.
  EXPECT_EQ(dispatched, (std::vector<std::string>{"hook:256", "hook:1034", "hook:1027", "1027"}));
  EXPECT_EQ(xKeyQueueGet(KEYQ_NO_WAIT), KEY_END);  // consumed by the hook, queued all the same
  // Clearing takes effect only for the window that is registered; any other handle leaves the hook
  // in place.
  xClearHookWindow(window);
  EXPECT_EQ(xGameThread().hookWindow, hook);
  xClearHookWindow(hook);
  EXPECT_EQ(xGameThread().hookWindow, nullptr);
  plat::destroyWindow(hook);
}

// The registered modeless dialog's is-dialog-message step takes only what
// belongs to a dialog: a plain window registered in its place still gets
// every message. (The dialog's own keys: tests/game_update.)
TEST_F(Pump, ModelessDialogRegistrationFirstWinsAndAPlainWindowKeepsItsMessages) {
  xSetModelessDialog(window);
  // A later registration, even a null one, does not replace the first; as with the hook, only
  // clearing with the registered window removes it.
  xSetModelessDialog(nullptr);
  EXPECT_EQ(xGameThread().modelessDialog, window);
  post(0x400 + 4);
  post(plat::WM_KEYDOWN, plat::VK_HOME, plat::keyLParam(plat::VK_HOME, false, false));
  pumpAll();
  EXPECT_EQ(dispatched, (std::vector<std::string>{"256", "1028"}));
  EXPECT_EQ(xKeyQueueGet(KEYQ_NO_WAIT), KEY_HOME);
  xClearModelessDialog(nullptr);
  EXPECT_EQ(xGameThread().modelessDialog, window);
  xClearModelessDialog(window);
  EXPECT_EQ(xGameThread().modelessDialog, nullptr);
}

}  // namespace
