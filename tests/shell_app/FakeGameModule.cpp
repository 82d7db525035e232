// A stand-in for the game library, loaded as the shell loads the game: its
// ClientDLLstart makes the game window as a child of the shell's window at
// the rectangle it is given (FAKE_GAME_OFF_BY_ONE: one pixel wider), and
// records what the shell handed over and the characters its window gets;
// ClientDLLstop destroys the window and unregisters its class.
// FAKE_GAME_ASKS_TO_CLOSE also exports ClientDLLqueryClose.
#include <string>

#include "FakeGameState.h"
#include "plat/module.h"
#include "plat/window.h"

#if defined(FAKE_GAME_OFF_BY_ONE)
#define FAKE_GAME_CLASS "FakeGameWindowOffByOne"
#elif defined(FAKE_GAME_ASKS_TO_CLOSE)
#define FAKE_GAME_CLASS "FakeGameWindowAsking"
#else
#define FAKE_GAME_CLASS "FakeGameWindow"
#endif

namespace {

FakeGameState& State() {
  static FakeGameState state;
  return state;
}
FakeGameState* FakeGameStateEntry() { return &State(); }

plat::LRESULT GameWindowProc(plat::HWND window, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
  if (message == plat::WM_CHAR) State().typed += static_cast<char>(wParam);
  return plat::defWindowProc(window, message, wParam, lParam);
}

int Start(plat::HINSTANCE, plat::HWND parent, int left, int top, int right, int bottom, const void* login,
          int32_t length, const char* nickname, ShellTransformValueProc, ShellQueryValueProc query) {
  FakeGameState& s = State();
  ++s.starts;
  s.parent = parent;
  s.rect = {left, top, right, bottom};
  s.login.assign(static_cast<const char*>(login), static_cast<size_t>(length));
  s.nickname = nickname ? nickname : "";
  s.age = query ? query("age") : "";
  s.userId = query ? query("userid") : "";
  plat::WindowClass wc;
  wc.className = FAKE_GAME_CLASS;
  wc.windowProc = &GameWindowProc;
  (void)plat::registerClass(wc);
#ifdef FAKE_GAME_OFF_BY_ONE
  right += 1;
#endif
  s.window = plat::createWindow(0, FAKE_GAME_CLASS, "game", plat::WS_CHILD | plat::WS_VISIBLE, left, top, right - left,
                                bottom - top, parent, nullptr, nullptr, nullptr);
  return 4242;
}

void Stop() {
  FakeGameState& s = State();
  ++s.stops;
  if (s.window && plat::isWindow(s.window)) plat::destroyWindow(s.window);
  s.window = nullptr;
  (void)plat::unregisterClass(FAKE_GAME_CLASS, nullptr);
}

[[maybe_unused]] int QueryClose() {
  ++State().closeQueries;
  return State().allowClose;
}

}  // namespace

#ifdef FAKE_GAME_ASKS_TO_CLOSE
ZEV_MODULE_EXPORTS({"FakeGameState", nullptr, 0, FakeGameStateEntry}, {"ClientDLLstart", nullptr, 0, Start},
                   {"ClientDLLstop", nullptr, 0, Stop}, {"ClientDLLqueryClose", nullptr, 0, QueryClose});
#else
ZEV_MODULE_EXPORTS({"FakeGameState", nullptr, 0, FakeGameStateEntry}, {"ClientDLLstart", nullptr, 0, Start},
                   {"ClientDLLstop", nullptr, 0, Stop});
#endif
