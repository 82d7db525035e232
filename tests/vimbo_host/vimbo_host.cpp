/*
 * Gives the tests what a host of the player needs: the module's calls as typed pointers, a parent
 * window, done callbacks and a message pump. A play's callback runs while PumpUntil dispatches
 * messages and adds its code to the shared list, which the pump's condition usually watches.
 */
#include "vimbo_host.h"

namespace vimbo::test {
namespace {

// While this is null, EndPlayOnDone only records the code.
void (*endPlayForCallback)() = nullptr;

plat::LRESULT ParentProc(plat::HWND h, plat::UINT m, plat::WPARAM w, plat::LPARAM l) {
  return plat::defWindowProc(h, m, w, l);
}

}  // namespace

VimboApi BindModule(plat::HMODULE module) {
  VimboApi api;
  api.startup = reinterpret_cast<int (*)()>(plat::getProcAddress(module, "?VimboStartup@@YGHXZ"));
  api.shutdown = reinterpret_cast<void (*)()>(plat::getProcAddress(module, "?VimboShutdown@@YGXXZ"));
  // The decorated name encodes the parameter types, so a changed signature needs a new string as
  // well as a new cast.
  api.beginPlay = reinterpret_cast<int (*)(void*, int, plat::HWND, plat::RECT*, int, DoneCallback)>(
      plat::getProcAddress(module, "?VimboBeginPlay@@YGHPAXHPAUHWND__@@PAUtagRECT@@HP6GXH@Z@Z"));
  api.endPlay = reinterpret_cast<void (*)()>(plat::getProcAddress(module, "?VimboEndPlay@@YAXXZ"));
  api.isPlaying = reinterpret_cast<int (*)()>(plat::getProcAddress(module, "?VimboIsPlaying@@YGHXZ"));
  return api;
}

std::vector<int>& DoneCodes() {
  static std::vector<int> codes;
  return codes;
}

void RecordDone(int code) { DoneCodes().push_back(code); }

void SetEndPlay(void (*endPlay)()) { endPlayForCallback = endPlay; }

void EndPlayOnDone(int code) {
  // Recorded first, so the code is in the list before the play is torn down.
  DoneCodes().push_back(code);
  if (endPlayForCallback) endPlayForCallback();
}

ParentWindow::ParentWindow(int width, int height) {
  plat::WindowClass wc;
  wc.className = "VimboTestHost";
  wc.windowProc = ParentProc;
  plat::registerClass(wc);
  hwnd_ = plat::createWindow(0, "VimboTestHost", "Vimbo test host", plat::WS_VISIBLE, 0, 0, width, height, nullptr,
                             nullptr, nullptr, nullptr);
}

ParentWindow::~ParentWindow() {
  if (hwnd_) plat::destroyWindow(hwnd_);
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs, int clockStepMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // The condition is tested before the deadline and only between passes, so one pass may deliver
  // several notices. A condition that stays false pumps for the whole time and returns false.
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    plat::waitForMessage(10);
    if (clockStepMs > 0 && plat::nullAudioActive()) plat::advanceNullAudio(static_cast<plat::DWORD>(clockStepMs));
    plat::MSG msg;
    while (plat::peekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE)) {
      plat::translateMessage(&msg);
      plat::dispatchMessage(&msg);
    }
  }
  return true;
}

}  // namespace vimbo::test
