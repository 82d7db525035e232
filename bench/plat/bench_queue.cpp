// Post/get round trip between two threads: plat's message queues against a
// plain mutex + condition-variable queue doing the same work. Prints the ratio.

#include <benchmark/benchmark.h>

#include "RatioMain.h"

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include "plat/messages.h"
#include "plat/queue.h"
#include "plat/thread.h"
#include "plat/window.h"

namespace {

void BM_PlatQueueRoundTrip(benchmark::State& state) {
  plat::ensureMessageQueue();
  const plat::ThreadId mainThread = plat::currentThreadId();
  std::promise<plat::ThreadId> started;
  std::thread echo([&] {
    plat::ensureMessageQueue();
    started.set_value(plat::currentThreadId());
    plat::MSG msg;
    while (plat::getMessage(&msg, nullptr, 0, 0) > 0) plat::postThreadMessage(mainThread, plat::WM_USER, msg.wParam, 0);
  });
  const plat::ThreadId echoThread = started.get_future().get();
  plat::WPARAM n = 0;
  for (auto _ : state) {
    plat::postThreadMessage(echoThread, plat::WM_USER, ++n, 0);
    plat::MSG msg;
    plat::getMessage(&msg, nullptr, 0, 0);
    benchmark::DoNotOptimize(msg.wParam);
  }
  plat::postThreadMessage(echoThread, plat::WM_QUIT, 0, 0);
  echo.join();
}
BENCHMARK(BM_PlatQueueRoundTrip)->UseRealTime();

// The same round trip as one blocking cross-thread send.
plat::LRESULT echoProc(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
  if (message == plat::WM_USER) return static_cast<plat::LRESULT>(wParam);
  return plat::defWindowProc(hwnd, message, wParam, lParam);
}

void BM_PlatSendRoundTrip(benchmark::State& state) {
  plat::WindowClass wc;
  wc.className = "BenchEcho";
  wc.windowProc = echoProc;
  plat::registerClass(wc);
  std::promise<plat::HWND> made;
  std::thread echo([&] {
    made.set_value(plat::createWindow(0, "BenchEcho", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr));
    plat::MSG msg;
    while (plat::getMessage(&msg, nullptr, 0, 0) > 0) plat::dispatchMessage(&msg);
  });
  const plat::HWND window = made.get_future().get();
  plat::WPARAM n = 0;
  for (auto _ : state) benchmark::DoNotOptimize(plat::sendMessage(window, plat::WM_USER, ++n, 0));
  plat::postMessage(window, plat::WM_QUIT, 0, 0);
  echo.join();
}
BENCHMARK(BM_PlatSendRoundTrip)->UseRealTime();

// The peer: the least a cross-thread queue must do.
class PlainQueue {
 public:
  void post(uintptr_t value) {
    {
      std::lock_guard guard(lock_);
      items_.push_back(value);
    }
    ready_.notify_one();
  }
  uintptr_t get() {
    std::unique_lock lock(lock_);
    ready_.wait(lock, [this] { return !items_.empty(); });
    const uintptr_t value = items_.front();
    items_.pop_front();
    return value;
  }

 private:
  std::mutex lock_;
  std::condition_variable ready_;
  std::deque<uintptr_t> items_;
};

void BM_PlainQueueRoundTrip(benchmark::State& state) {
  PlainQueue toEcho;
  PlainQueue toMain;
  std::thread echo([&] {
    for (;;) {
      const uintptr_t value = toEcho.get();
      if (value == 0) break;
      toMain.post(value);
    }
  });
  uintptr_t n = 0;
  for (auto _ : state) {
    toEcho.post(++n);
    benchmark::DoNotOptimize(toMain.get());
  }
  toEcho.post(0);
  echo.join();
}
BENCHMARK(BM_PlainQueueRoundTrip)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return zevbench::runWithRatios(argc, argv, {
      {"plat queue / plain mutex+cv queue (round trip time)", "BM_PlatQueueRoundTrip", "BM_PlainQueueRoundTrip"},
      {"plat cross-thread send / plain mutex+cv queue (round trip time)", "BM_PlatSendRoundTrip", "BM_PlainQueueRoundTrip"},
  });
}
