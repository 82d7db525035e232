// Event ping-pong between two threads: plat's auto-reset events against a
// plain mutex + condition-variable pair doing the same hand-over. Prints the ratio.
#include <benchmark/benchmark.h>

#include "RatioMain.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "plat/sync.h"
#include "plat/thread.h"

namespace {

void BM_PlatEventPingPong(benchmark::State& state) {
  plat::HANDLE ping = plat::createEvent(false, false);
  plat::HANDLE pong = plat::createEvent(false, false);
  std::atomic<bool> stop{false};
  auto echo = plat::startThread([&]() -> plat::DWORD {
    for (;;) {
      plat::waitForSingleObject(ping, plat::INFINITE);
      if (stop) return 0;
      plat::setEvent(pong);
    }
  });
  for (auto _ : state) {
    plat::setEvent(ping);
    plat::waitForSingleObject(pong, plat::INFINITE);
  }
  stop = true;
  plat::setEvent(ping);
  plat::joinThread(echo.handle, plat::INFINITE);
  plat::closeHandle(echo.handle);
  plat::closeHandle(ping);
  plat::closeHandle(pong);
}
BENCHMARK(BM_PlatEventPingPong)->UseRealTime();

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

void BM_PlainEventPingPong(benchmark::State& state) {
  PlainEvent ping, pong;
  std::atomic<bool> stop{false};
  std::thread echo([&]() {
    for (;;) {
      ping.wait();
      if (stop) return;
      pong.set();
    }
  });
  for (auto _ : state) {
    ping.set();
    pong.wait();
  }
  stop = true;
  ping.set();
  echo.join();
}
BENCHMARK(BM_PlainEventPingPong)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return zevbench::runWithRatios(argc, argv, {
      {"plat events / plain mutex+cv events (round trip time)", "BM_PlatEventPingPong", "BM_PlainEventPingPong"},
  });
}
