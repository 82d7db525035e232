// A page of many images the page gives no size, loaded whole by the HTML
// control (headless): from Navigate until every image is in and the page is
// laid out with their sizes. Its peer is the same page with every size given
// by the page, which needs no layout when an image arrives: the ratio is the
// cost of the relayouts, and it stays flat from 100 to 1000 images when the
// layouts grow with the poll passes and not with the images. Both fetch the
// same files from one nginx on loopback, with one web cache.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include "BenchMedians.h"
#include "LoopbackNginx.h"
#include "html/HTMLDisplay.h"
#include "html/HTTPRequestMgr.h"
#include "html/ScreenImageElement.h"
#include "plat/queue.h"
#include "plat/window.h"

namespace {

zevbench::LoopbackNginx& Nginx() {
  static zevbench::LoopbackNginx nginx("bench-page-images");
  static const bool filled = [] {
    const std::string www = nginx.Folder() + "/www/";
    // One 30 x 20 GIF made by ImageMagick, under a thousand names.
    if (std::system(("/usr/bin/convert -size 30x20 xc:red " + www + "i0.gif").c_str()) != 0) return false;
    for (int i = 1; i < 1000; ++i) std::filesystem::copy_file(www + "i0.gif", www + "i" + std::to_string(i) + ".gif");
    for (int n : {100, 1000})
      for (bool sized : {false, true}) {
        std::string page = "<body>";
        for (int i = 0; i < n; ++i)
          page += "<img src=i" + std::to_string(i) + ".gif" + (sized ? " width=30 height=20" : "") + "> ";
        std::ofstream(www + (sized ? "sized" : "unsized") + std::to_string(n) + ".html") << page << "</body>";
      }
    return true;
  }();
  (void)filled;
  return nginx;
}

struct Host {
  Host() {
    plat::WindowClass wc;
    wc.windowProc = [](plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) -> plat::LRESULT {
      if (message == html::WM_PAGE_LOADED) {
        loaded = true;
        return 0;
      }
      return plat::defWindowProc(hwnd, message, wParam, lParam);
    };
    wc.className = "ZevPageImagesBench";
    (void)plat::registerClass(wc);
    hwnd = plat::createWindow(0, wc.className, "bench", plat::WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr, nullptr,
                              nullptr);
  }
  plat::HWND hwnd = nullptr;
  static inline bool loaded = false;
};

// Every image is in, and the page shows each at its size.
bool AllLaidOut(const html::HTMLDisplay& display, int count) {
  if (!Host::loaded || display.PendingImages() != 0) return false;
  int sized = 0;
  for (const auto& e : display.ScreenElements().Elements())
    if (auto* i = dynamic_cast<const html::ScreenImageElement*>(e.get())) sized += i->GetWidth() == 30;
  return sized == count;
}

void LoadPage(benchmark::State& state, bool sized) {
  if (!Nginx().Ready()) return state.SkipWithError("nginx not running");
  static Host host;
  static html::HTTPRequestMgr manager("");
  static const bool cache = manager.SetCacheDir(Nginx().Folder() + "/cache");
  (void)cache;
  const int count = static_cast<int>(state.range(0));
  const std::string url = Nginx().Host() + "/" + (sized ? "sized" : "unsized") + std::to_string(count) + ".html";
  for (auto _ : state) {
    html::HTMLDisplayServices services{&manager, nullptr};
    html::HTMLDisplay display(nullptr, services);
    display.Create(host.hwnd, 0, 0, 800, 600, false);
    html::RECT r{0, 0, 799, 599};
    display.SetRect(&r);
    Host::loaded = false;
    display.Navigate(url.c_str());
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!AllLaidOut(display, count)) {
      if (std::chrono::steady_clock::now() > end) return state.SkipWithError("the page did not load");
      plat::MSG msg;
      while (plat::peekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE)) plat::dispatchMessage(&msg);
      plat::waitForMessage(1);
    }
    state.counters["layouts"] = display.Layouts();
    display.DestroyWindow();
  }
  state.counters["per_image"] =
      benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_UnsizedImages(benchmark::State& state) { LoadPage(state, false); }
void BM_SizedImages(benchmark::State& state) { LoadPage(state, true); }

BENCHMARK(BM_UnsizedImages)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SizedImages)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  setenv("ZEV_DISPLAY", "headless", 1);
  return zevbench::runWithRatios(argc, argv, {
      {"100 unsized images / the same sized by the page", "BM_UnsizedImages/100/real_time", "BM_SizedImages/100/real_time"},
      {"1000 unsized images / the same sized by the page", "BM_UnsizedImages/1000/real_time",
       "BM_SizedImages/1000/real_time"},
  });
}
