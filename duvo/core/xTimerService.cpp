/*
 * Each step compares a single deadline with the clock and posts to the parent once it has passed,
 * so the timer moves on only while execute() is being called.
 */
#include "duvo/core/xTimerService.h"

#include "duvo/core/EventArgs.h"
#include "duvo/core/xClock.h"

xTimerService::xTimerService(EventHandler* parent) : EventHandler(parent) {}

xTimerService::~xTimerService() = default;

void xTimerService::execute() {
  EventHandler::execute();
  if (!set_ || !xTimeIsLaterThan(deadline_)) return;
  Msg expired = EventArgs::MakeTimerExpired(0, interval_);
  PostEvent(GetParent(), expired);
  if (repeat_ == -1) {
    deadline_ += interval_;
  } else if (repeat_ > 0) {
    --repeat_;
    deadline_ += interval_;
  } else {
    set_ = 0;
  }
}

int32_t xTimerService::Set(int16_t timer, uint32_t intervalMs, int32_t repeat) {
  if (timer != 0 || set_) return -1;
  interval_ = intervalMs;
  repeat_ = repeat;
  deadline_ = xGetMilliseconds() + intervalMs;
  set_ = 1;
  return 0;
}

int32_t xTimerService::Clear(int16_t timer) {
  if (timer != 0) return -1;
  set_ = 0;
  return 0;
}

uint32_t xTimerService::GetElapsedMsec(int16_t timer) {
  if (timer != 0) return static_cast<uint32_t>(-1);
  if (!set_) return 0;
  // deadline_ less interval_ is the start of the running period: with interval 500 and deadline
  // 1500, a clock of 1200 gives 200.
  return xGetMilliseconds() + interval_ - deadline_;
}
