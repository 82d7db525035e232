// ad_window: the ad hook in a real window, for the test that clicks a banner
// with real X input. It shows the ad server's page of ads in an HTML control
// filling a 400 x 200 window at (40, 40), with AdHook over the tests' stand-in
// shell; banners come from /ads/banner (the first one stays). A click on a
// banner runs the click-through, whose page goes to $ZEV_LINK_OPENER. It runs
// until it is stopped (SIGTERM).
//
//   ad_window HOST:PORT SHELL_FOLDER
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "../TestAdShell.h"
#include "core/ShellFolder.h"
#include "html/HTMLDisplay.h"

// SIGTERM ends the message loop, so that the page and the hook go in order.
void QuitOnSignals() {
  static sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  const plat::ThreadId main = plat::currentThreadId();
  std::thread([main] {
    // A quit the queue refuses (it is full) is asked again at the next signal.
    int signal = 0;
    while (sigwait(&signals, &signal) == 0 && !plat::postThreadMessage(main, plat::WM_QUIT, 0, 0)) {
    }
  }).detach();
}

// The D-Bus client that SDL starts keeps its buffers for the process's life.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

int main(int argc, char** argv) {
  QuitOnSignals();
  if (argc != 3) {
    std::fprintf(stderr, "usage: ad_window HOST:PORT SHELL_FOLDER\n");
    return 2;
  }
  if (!std::getenv("ZEV_DISPLAY")) setenv("ZEV_DISPLAY", "sdl", 1);
  shell::SetShellFolder(argv[2]);
  shell_ads_test::TestAdShell shell;
  shell.config.adServer = argv[1];
  shell.config.bannerTags = "/ads/banner";
  shell.config.bannerFrequency = 999999;

  plat::WindowClass wc;
  wc.windowProc = &plat::defWindowProc;
  wc.className = "ZevAdWindow";
  (void)plat::registerClass(wc);
  plat::HWND frame = plat::createWindow(0, wc.className, "ads", plat::WS_OVERLAPPEDWINDOW | plat::WS_VISIBLE, 40, 40,
                                        400, 200, nullptr, nullptr, nullptr, nullptr);
  if (!frame) {
    std::fprintf(stderr, "ad_window: no window\n");
    return 1;
  }
  // The hook outlives the page: the page's elements unregister from it.
  shell::ads::AdHook hook(shell);
  shell.hook = &hook;
  html::HTMLDisplay display;
  display.Create(frame, 0, 0, 400, 200, false);
  html::RECT r{0, 0, 399, 199};
  display.SetRect(&r);
  display.RegisterHook(shell::ads::AdHook::kHookName, &hook);
  display.Navigate(("http://" + std::string(argv[1]) + "/pages/ads.html").c_str());
  hook.Resume(1);

  plat::MSG msg;
  while (plat::getMessage(&msg, nullptr, 0, 0) > 0) {
    plat::translateMessage(&msg);
    plat::dispatchMessage(&msg);
  }
  shell.hook = nullptr;
  return 0;
}
