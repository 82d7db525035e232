// Opening and closing a modal dialog of 20 controls (template, font, the
// controls' own creation, WM_INITDIALOG, showing, the modal loop, ending and
// destroying) against making and destroying a top-level window with the same
// number of plain child windows, shown and hidden the same way. Prints the
// ratio: the price of the dialog manager and the controls over bare windows.

#include <benchmark/benchmark.h>

#include "BenchMedians.h"

#include "plat/dialog.h"
#include "plat/queue.h"
#include "plat/window.h"

namespace {

constexpr int kControls = 20;

// Ends the dialog from inside its loop, once it is shown and running.
plat::INT_PTR endingProc(plat::HWND dialog, plat::UINT message, plat::WPARAM, plat::LPARAM) {
  if (message == plat::WM_INITDIALOG) {
    (void)plat::postMessage(dialog, plat::WM_USER + 1, 0, 0);
    return 1;
  }
  if (message == plat::WM_USER + 1) return plat::endDialog(dialog, 7);
  return 0;
}

void BM_ModalDialogOf20Controls(benchmark::State& state) {
  for (auto _ : state) {
    const plat::INT_PTR result = plat::dialogBox(nullptr, 1u, nullptr, endingProc);
    if (result != 7) {
      state.SkipWithError("the dialog did not run");
      return;
    }
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_ModalDialogOf20Controls)->UseRealTime();

void BM_PlainWindowsOf20Children(benchmark::State& state) {
  plat::WindowClass wc;
  wc.className = "BenchPlainChild";
  wc.windowProc = plat::defWindowProc;
  (void)plat::registerClass(wc);
  for (auto _ : state) {
    plat::HWND top = plat::createWindow(0, "BenchPlainChild", "Twenty controls", plat::WS_POPUP | plat::WS_CAPTION, 0,
                                        0, 360, 325, nullptr, nullptr, nullptr, nullptr);
    for (int i = 0; i < kControls; ++i)
      plat::createWindow(0, "BenchPlainChild", "Label", plat::WS_CHILD | plat::WS_VISIBLE, 10, 10 + i * 14, 100, 12,
                         top, reinterpret_cast<plat::HMENU>(static_cast<intptr_t>(101 + i)), nullptr, nullptr);
    plat::showWindow(top, plat::SW_SHOWNORMAL);
    // The same round through the queue as the dialog's end.
    (void)plat::postMessage(top, plat::WM_USER + 1, 0, 0);
    plat::MSG msg;
    while (plat::peekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE)) {
      plat::dispatchMessage(&msg);
      if (msg.message == plat::WM_USER + 1) break;
    }
    plat::showWindow(top, plat::SW_HIDE);
    plat::destroyWindow(top);
    benchmark::DoNotOptimize(top);
  }
}
BENCHMARK(BM_PlainWindowsOf20Children)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return zevbench::runWithRatios(argc, argv, {
      {"modal dialog of 20 controls / 20 plain child windows (open and close)", "BM_ModalDialogOf20Controls",
       "BM_PlainWindowsOf20Children"},
  });
}
