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
#include "headless/NullAudioBackend.h"
#include "sound/audio_backend.h"

namespace plat {
namespace {

struct MmTimer {
  std::mutex lock;
  std::condition_variable wake;
  bool stop = false;
  // Set (under lock) before the thread may call back, so a callback that kills
  // its own timer always finds the thread object it must detach.
  bool started = false;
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

// Takes the timer out of the table; null when it was not (or no longer) there.
std::shared_ptr<MmTimer> takeFromTable(UINT id) {
  std::lock_guard<std::mutex> guard(timers().lock);
  auto it = timers().timers.find(id);
  if (it == timers().timers.end()) return nullptr;
  auto timer = it->second;
  timers().timers.erase(it);
  return timer;
}

// Stops a timer taken from the table: no callback runs after this returns,
// unless it is called from that callback (then the thread ends by itself).
void stopTimer(const std::shared_ptr<MmTimer>& timer) {
  {
    std::lock_guard<std::mutex> guard(timer->lock);
    timer->stop = true;
  }
  timer->wake.notify_all();
  if (timer->thread.get_id() == std::this_thread::get_id()) {
    timer->thread.detach();
  } else if (timer->thread.joinable()) {
    timer->thread.join();
  }
}

}  // namespace

DWORD multimediaTime() {
  return sound::nullBackendActive() && sound::nullAudioSteppedByHand() ? nullAudioClock() : tickCount();
}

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
  const bool periodic = (flags & TIME_PERIODIC) != 0;
  std::lock_guard<std::mutex> hold(timer->lock);
  timer->thread = std::thread([timer, id, periodMs, callback, user, periodic] {
    auto due = std::chrono::steady_clock::now();
    {
      std::unique_lock<std::mutex> wait(timer->lock);
      timer->wake.wait(wait, [&] { return timer->started; });
    }
    for (;;) {
      due += std::chrono::milliseconds(periodMs);
      {
        std::unique_lock<std::mutex> wait(timer->lock);
        if (timer->wake.wait_until(wait, due, [&] { return timer->stop; })) return;
      }
      callback(id, 0, user, 0, 0);
      if (!periodic) {
        // A one-shot timer leaves the table once it has fired (unless its
        // callback killed it already); its thread ends here.
        if (auto self = takeFromTable(id)) self->thread.detach();
        return;
      }
    }
  });
  timer->started = true;
  timer->wake.notify_all();
  return id;
}

size_t liveMultimediaTimers() {
  std::lock_guard<std::mutex> guard(timers().lock);
  return timers().timers.size();
}

UINT timeKillEvent(UINT timerId) {
  auto timer = takeFromTable(timerId);
  if (!timer) return MMSYSERR_INVALPARAM;
  stopTimer(timer);
  return MMSYSERR_NOERROR;
}

}  // namespace plat
