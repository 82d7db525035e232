// Event ping-pong between two threads: plat's auto-reset events against a
// plain mutex + condition-variable pair doing the same hand-over. Each case
// times both sides in turn inside one loop, their threads pinned to the same
// two cores (PinnedPair.h), or both to one core (one_core:1, where the
// events' own work shows best); medians of 5 runs.
#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "BenchMedians.h"
#include "PinnedPair.h"
#include "plat/sync.h"
#include "plat/thread.h"

namespace {

constexpr double kGoal = 1.1;
constexpr int kTripsPerBatch = 100;

// The same hand-over with one auto-reset flag per direction.
class PlainEvent {
 public:
  void set() {
    {
      std::lock_guard guard(lock_);
      signalled_ = true;
    }
    changed_.notify_one();
  }
  void wait() {
    std::unique_lock guard(lock_);
    changed_.wait(guard, [this] { return signalled_; });
    signalled_ = false;
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  bool signalled_ = false;
};

void event_ping_pong_vs_mutex_cv(benchmark::State& state) {
  int mainCpu, echoCpu;
  platbench::benchCores(mainCpu, echoCpu);
  if (state.range(0) == 1) echoCpu = mainCpu;
  platbench::PinnedForScope pinned(mainCpu);

  plat::HANDLE ping = plat::createEvent(false, false);
  plat::HANDLE pong = plat::createEvent(false, false);
  std::atomic<bool> stop{false};
  auto platEcho = plat::startThread([&]() -> plat::DWORD {
    platbench::pinTo(echoCpu);
    for (;;) {
      plat::waitForSingleObject(ping, plat::INFINITE);
      if (stop) return 0;
      plat::setEvent(pong);
    }
  });
  PlainEvent plainPing, plainPong;
  std::thread plainEcho([&] {
    platbench::pinTo(echoCpu);
    for (;;) {
      plainPing.wait();
      if (stop) return;
      plainPong.set();
    }
  });

  zevbench::Stopwatch ours, peer;
  auto platBatch = [&] {
    for (int i = 0; i < kTripsPerBatch; ++i) {
      plat::setEvent(ping);
      plat::waitForSingleObject(pong, plat::INFINITE);
    }
  };
  auto plainBatch = [&] {
    for (int i = 0; i < kTripsPerBatch; ++i) {
      plainPing.set();
      plainPong.wait();
    }
  };
  bool oursFirst = true;
  for (auto _ : state) {
    if (oursFirst) {
      ours.time(platBatch);
      peer.time(plainBatch);
    } else {
      peer.time(plainBatch);
      ours.time(platBatch);
    }
    oursFirst = !oursFirst;
  }
  zevbench::reportPair(state, ours, peer, kGoal);

  stop = true;
  plat::setEvent(ping);
  plainPing.set();
  plat::joinThread(platEcho.handle, plat::INFINITE);
  plat::closeHandle(platEcho.handle);
  plainEcho.join();
  plat::closeHandle(ping);
  plat::closeHandle(pong);
}

}  // namespace

BENCHMARK(event_ping_pong_vs_mutex_cv)->ArgName("one_core")->Arg(0)->Arg(1)->Apply(zevbench::repeatedPair);

int main(int argc, char** argv) { return zevbench::runWithPeerMedians(argc, argv, "mutex+cv", "times per batch of 100 round trips"); }
