/*
 * Subtracts a resettable zero point from the platform's tick count or an installed source's.
 */
#include "duvo/core/xClock.h"

#include "plat/clock.h"

namespace {
uint32_t theTimeZero = 0;
xTickSource tickSource = nullptr;

uint32_t ticks() { return tickSource ? tickSource() : plat::tickCount(); }
}  // namespace

void xSetTickSource(xTickSource source) { tickSource = source; }

uint32_t xGetMilliseconds() { return ticks() - theTimeZero; }

uint32_t xGetMillisecondsCoarse() { return (tickSource ? tickSource() : plat::coarseTickCount()) - theTimeZero; }

void xResetMilliseconds() { theTimeZero = ticks(); }

// The signed difference survives the wrap: now 5, time 0xFFFFFFFB gives 10, so 1.
int xTimeIsLaterThan(uint32_t time) { return static_cast<int32_t>(xGetMilliseconds() - time) > 0 ? 1 : 0; }
