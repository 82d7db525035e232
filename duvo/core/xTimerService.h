#pragma once
// A timer object: a child of its owner that posts ET_TimerExpired (0 = timer
// number 0, 1 = interval) to the owner when its deadline has passed. One
// object carries one timer, number 0. Game thread only; the clock is
// xGetMilliseconds.

#include <cstdint>

#include "duvo/core/EventHandler.h"

class xTimerService : public EventHandler {
 public:
  explicit xTimerService(EventHandler* parent);
  ~xTimerService() override;

  // Runs the base step, then fires at most once when the deadline has passed.
  // The next deadline is the old one plus the interval, so a timer that fell
  // behind fires once per step until it has caught up.
  void execute() override;

  // Arms timer 0: deadline now + interval; repeat -1 for ever, n for n further
  // fires (n + 1 in all), 0 for one. Returns 0, or -1 for another number or a
  // timer already set (nothing changes then).
  int32_t Set(int16_t timer, uint32_t intervalMs, int32_t repeat);
  // Stops timer 0 and returns 0; -1 for another number.
  int32_t Clear(int16_t timer);
  // Time since the timer was armed or last fired; 0 when not set, -1 for another number.
  uint32_t GetElapsedMsec(int16_t timer);
  bool IsSet() const { return set_ != 0; }

 private:
  int16_t set_ = 0;
  uint32_t deadline_ = 0;
  uint32_t interval_ = 0;
  int32_t repeat_ = 0;
};
