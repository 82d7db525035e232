#pragma once
// The library clock under the test's hand: xGetMilliseconds moves only when
// the test steps it. Installed for the life of the object.

#include <cstdint>

#include "duvo/core/xClock.h"

class SteppedClock {
 public:
  explicit SteppedClock(uint32_t start = 1000000) {
    now() = start;
    xSetTickSource(&tick);
    xResetMilliseconds();
    base_ = start;
  }
  ~SteppedClock() { xSetTickSource(nullptr); }
  SteppedClock(const SteppedClock&) = delete;
  SteppedClock& operator=(const SteppedClock&) = delete;

  void step(uint32_t ms) { now() += ms; }
  // The library clock's reading now.
  uint32_t library() const { return now() - base_; }

 private:
  static uint32_t& now() {
    static uint32_t value = 0;
    return value;
  }
  static uint32_t tick() { return now(); }
  uint32_t base_ = 0;
};
