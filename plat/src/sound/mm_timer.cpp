// The multimedia clock and periodic timers, each timer on a thread of its own.
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "plat/clock.h"
#include "plat/mmtimer.h"
#include "plat/waveout.h"
#include "sound/audio_backend.h"

namespace plat {
namespace {

struct MmTimer {
  std::mutex lock;
  std::condition_variable wake;
  bool stop = false;
  std::thread thread;
};

struct TimerTable {
  std::mutex lock;
  std::map<UINT, std::shared_ptr<MmTimer>> timers;
  UINT next = 1;
};

TimerTable& timers() {
  static TimerTable* t = new TimerTable;
  return *t;
}

}  // namespace

DWORD multimediaTime() { return sound::nullBackendActive() ? nullAudioClock() : tickCount(); }

UINT timeSetEvent(UINT periodMs, UINT, MmTimerCallback callback, uintptr_t user, UINT flags) {
  if (periodMs == 0 || callback == nullptr) return 0;
  auto timer = std::make_shared<MmTimer>();
  UINT id;
  {
    std::lock_guard<std::mutex> guard(timers().lock);
    id = timers().next++;
    if (timers().next == 0) timers().next = 1;
    timers().timers[id] = timer;
  }
  bool periodic = (flags & TIME_PERIODIC) != 0;
  timer->thread = std::thread([timer, id, periodMs, callback, user, periodic] {
    auto due = std::chrono::steady_clock::now();
    for (;;) {
      due += std::chrono::milliseconds(periodMs);
      {
        std::unique_lock<std::mutex> hold(timer->lock);
        if (timer->wake.wait_until(hold, due, [&] { return timer->stop; })) return;
      }
      callback(id, 0, user, 0, 0);
      if (!periodic) return;
    }
  });
  return id;
}

UINT timeKillEvent(UINT timerId) {
  std::shared_ptr<MmTimer> timer;
  {
    std::lock_guard<std::mutex> guard(timers().lock);
    auto it = timers().timers.find(timerId);
    if (it == timers().timers.end()) return MMSYSERR_INVALPARAM;
    timer = it->second;
    timers().timers.erase(it);
  }
  {
    std::lock_guard<std::mutex> guard(timer->lock);
    timer->stop = true;
  }
  timer->wake.notify_all();
  // Killed from inside its own callback: the thread ends by itself.
  if (timer->thread.get_id() == std::this_thread::get_id()) {
    timer->thread.detach();
  } else if (timer->thread.joinable()) {
    timer->thread.join();
  }
  return MMSYSERR_NOERROR;
}

}  // namespace plat
