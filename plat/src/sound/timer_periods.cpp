// Timer resolution requests: counted, since plat's timers need no change of
// the system clock's resolution.
#include <map>
#include <mutex>

#include "plat/mmtimer.h"

namespace plat {
namespace {

struct Periods {
  std::mutex lock;
  std::map<UINT, int> open;  // period -> begins not yet ended
};

Periods& periods() {
  static Periods* state = new Periods();
  return *state;
}

bool inRange(UINT periodMs) { return periodMs >= kTimerPeriodMin && periodMs <= kTimerPeriodMax; }

}  // namespace

UINT timeGetDevCaps(TIMECAPS* caps, UINT size) {
  if (!caps || size != sizeof(TIMECAPS)) return TIMERR_NOCANDO;
  caps->wPeriodMin = kTimerPeriodMin;
  caps->wPeriodMax = kTimerPeriodMax;
  return TIMERR_NOERROR;
}

UINT timeBeginPeriod(UINT periodMs) {
  if (!inRange(periodMs)) return TIMERR_NOCANDO;
  std::lock_guard guard(periods().lock);
  ++periods().open[periodMs];
  return TIMERR_NOERROR;
}

UINT timeEndPeriod(UINT periodMs) {
  std::lock_guard guard(periods().lock);
  auto it = periods().open.find(periodMs);
  if (it == periods().open.end()) return TIMERR_NOCANDO;
  if (--it->second == 0) periods().open.erase(it);
  return TIMERR_NOERROR;
}

}  // namespace plat
