// A program with one window, for the signal tests: it prints "ready" once its
// window is shown, then pumps messages. Arguments: the window title, then
// "close" (WM_CLOSE destroys the window and quits, exit 0) or "refuse"
// (WM_CLOSE is refused; WM_QUIT ends it with exit 3), then the grace time in ms.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "plat/close_signals.h"
#include "plat/queue.h"
#include "plat/window.h"

namespace {

bool refuse = false;

plat::LRESULT proc(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
  if (message == plat::WM_CLOSE && refuse) {
    std::printf("refused\n");
    std::fflush(stdout);
    return 0;
  }
  if (message == plat::WM_DESTROY) plat::postQuitMessage(0);
  return plat::defWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  refuse = std::string(argv[2]) == "refuse";
  plat::setCloseSignalGrace(static_cast<plat::DWORD>(std::atoi(argv[3])));
  plat::WindowClass wc;
  wc.className = "SignalApp";
  wc.windowProc = proc;
  plat::registerClass(wc);
  plat::HWND hwnd = plat::createWindow(0, "SignalApp", argv[1], plat::WS_POPUP | plat::WS_VISIBLE, 10, 10, 120, 80,
                                       nullptr, nullptr, nullptr, nullptr);
  if (!hwnd) return 2;
  std::printf("ready\n");
  std::fflush(stdout);
  plat::MSG msg;
  while (plat::getMessage(&msg, nullptr, 0, 0) > 0) {
    plat::translateMessage(&msg);
    plat::dispatchMessage(&msg);
  }
  if (refuse) return 3;
  std::printf("closed\n");
  std::fflush(stdout);
  return static_cast<int>(msg.wParam);
}
