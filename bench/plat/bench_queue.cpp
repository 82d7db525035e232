// Post/get and cross-thread send round trips between two threads: plat's
// message queues against a plain mutex + condition-variable queue doing the
// same work. Each case times both sides in turn inside one loop, their
// threads pinned to the same two cores (PinnedPair.h), or both to one core
// (one_core:1, where the queue's own work shows best); medians of 5 runs.

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

#include "BenchMedians.h"
#include "PinnedPair.h"
#include "plat/messages.h"
#include "plat/queue.h"
#include "plat/thread.h"
#include "plat/window.h"

namespace {

constexpr double kGoal = 1.1;
constexpr int kTripsPerBatch = 100;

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

// An echo thread on the plain queues, pinned to the second core.
class PlainEcho {
 public:
  explicit PlainEcho(int cpu)
      : thread_([this, cpu] {
          platbench::pinTo(cpu);
          for (;;) {
            const uintptr_t value = toEcho_.get();
            if (value == 0) break;
            toMain_.post(value);
          }
        }) {}
  ~PlainEcho() {
    toEcho_.post(0);
    thread_.join();
  }
  void trip(uintptr_t n) {
    toEcho_.post(n);
    benchmark::DoNotOptimize(toMain_.get());
  }

 private:
  PlainQueue toEcho_, toMain_;
  std::thread thread_;
};

// Runs both sides' batches in turn, the first side alternating.
template <class Ours, class Peer>
void pairedTrips(benchmark::State& state, Ours&& ours, Peer&& peer) {
  zevbench::Stopwatch oursTime, peerTime;
  bool oursFirst = true;
  for (auto _ : state) {
    if (oursFirst) {
      oursTime.time(ours);
      peerTime.time(peer);
    } else {
      peerTime.time(peer);
      oursTime.time(ours);
    }
    oursFirst = !oursFirst;
  }
  zevbench::reportPair(state, oursTime, peerTime, kGoal);
  state.counters["trips"] = kTripsPerBatch;
}

void queue_round_trip_vs_mutex_cv(benchmark::State& state) {
  int mainCpu, echoCpu;
  platbench::benchCores(mainCpu, echoCpu);
  if (state.range(0) == 1) echoCpu = mainCpu;
  platbench::PinnedForScope pinned(mainCpu);
  plat::ensureMessageQueue();
  const plat::ThreadId mainThread = plat::currentThreadId();
  std::promise<plat::ThreadId> started;
  std::thread echo([&] {
    platbench::pinTo(echoCpu);
    plat::ensureMessageQueue();
    started.set_value(plat::currentThreadId());
    plat::MSG msg;
    while (plat::getMessage(&msg, nullptr, 0, 0) > 0) plat::postThreadMessage(mainThread, plat::WM_USER, msg.wParam, 0);
  });
  const plat::ThreadId echoThread = started.get_future().get();
  PlainEcho plain(echoCpu);
  plat::WPARAM n = 0;
  pairedTrips(
      state,
      [&] {
        for (int i = 0; i < kTripsPerBatch; ++i) {
          plat::postThreadMessage(echoThread, plat::WM_USER, ++n, 0);
          plat::MSG msg;
          plat::getMessage(&msg, nullptr, 0, 0);
          benchmark::DoNotOptimize(msg.wParam);
        }
      },
      [&] {
        for (int i = 0; i < kTripsPerBatch; ++i) plain.trip(++n);
      });
  plat::postThreadMessage(echoThread, plat::WM_QUIT, 0, 0);
  echo.join();
}

plat::LRESULT echoProc(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
  if (message == plat::WM_USER) return static_cast<plat::LRESULT>(wParam);
  return plat::defWindowProc(hwnd, message, wParam, lParam);
}

// The same round trip as one blocking cross-thread send.
void send_round_trip_vs_mutex_cv(benchmark::State& state) {
  int mainCpu, echoCpu;
  platbench::benchCores(mainCpu, echoCpu);
  if (state.range(0) == 1) echoCpu = mainCpu;
  platbench::PinnedForScope pinned(mainCpu);
  static const bool registered = [] {
    plat::WindowClass wc;
    wc.className = "BenchEcho";
    wc.windowProc = echoProc;
    return plat::registerClass(wc) != 0;
  }();
  (void)registered;
  std::promise<plat::HWND> made;
  std::thread echo([&] {
    platbench::pinTo(echoCpu);
    made.set_value(plat::createWindow(0, "BenchEcho", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr));
    plat::MSG msg;
    while (plat::getMessage(&msg, nullptr, 0, 0) > 0) plat::dispatchMessage(&msg);
  });
  const plat::HWND window = made.get_future().get();
  PlainEcho plain(echoCpu);
  plat::WPARAM n = 0;
  pairedTrips(
      state,
      [&] {
        for (int i = 0; i < kTripsPerBatch; ++i) benchmark::DoNotOptimize(plat::sendMessage(window, plat::WM_USER, ++n, 0));
      },
      [&] {
        for (int i = 0; i < kTripsPerBatch; ++i) plain.trip(++n);
      });
  plat::postMessage(window, plat::WM_QUIT, 0, 0);
  echo.join();
}

}  // namespace

BENCHMARK(queue_round_trip_vs_mutex_cv)->ArgName("one_core")->Arg(0)->Arg(1)->Apply(zevbench::repeatedPair);
BENCHMARK(send_round_trip_vs_mutex_cv)->ArgName("one_core")->Arg(0)->Arg(1)->Apply(zevbench::repeatedPair);

int main(int argc, char** argv) { return zevbench::runWithPeerMedians(argc, argv, "mutex+cv", "times per batch of 100 round trips"); }
