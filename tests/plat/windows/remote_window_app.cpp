// A program with one top-level window (class given as the first argument,
// title the second), for the tests that reach windows of another process. It
// answers message 4031 with 7 + wParam, prints "activated" when its window is
// activated and "text" when it is sent WM_SETTEXT, and ends (exit 0) when the
// window is closed.
#include <cstdio>

#include "plat/queue.h"
#include "plat/window.h"

namespace {

void say(const char* line) {
  std::printf("%s\n", line);
  std::fflush(stdout);
}

plat::LRESULT proc(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
  if (message == 4031) return static_cast<plat::LRESULT>(7 + wParam);
  if (message == plat::WM_ACTIVATE && plat::loWord(wParam) != plat::WA_INACTIVE) say("activated");
  if (message == plat::WM_SETTEXT) say("text");
  if (message == plat::WM_DESTROY) plat::postQuitMessage(0);
  return plat::defWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  plat::WindowClass wc;
  wc.className = argv[1];
  wc.windowProc = proc;
  plat::registerClass(wc);
  // Hidden: a person would not see it; it is shown or activated only when asked.
  plat::HWND hwnd = plat::createWindow(0, argv[1], argv[2], plat::WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  if (!hwnd) return 2;
  say("ready");
  plat::MSG msg;
  while (plat::getMessage(&msg, nullptr, 0, 0) > 0) plat::dispatchMessage(&msg);
  return 0;
}
