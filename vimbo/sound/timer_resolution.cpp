/*
 * Keeps an atomic count of begins minus ends; the period passed in does not affect it.
 */
#include "vimbo/sound/timer_resolution.h"

#include <atomic>

namespace vimbo {
namespace {
std::atomic<int> openPeriods{0};
}

uint32_t MinimumTimerPeriod() { return 1; }
void BeginTimerPeriod(uint32_t) { ++openPeriods; }
void EndTimerPeriod(uint32_t) { --openPeriods; }
int OpenTimerPeriods() { return openPeriods.load(); }

}  // namespace vimbo
