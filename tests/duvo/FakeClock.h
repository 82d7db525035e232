#pragma once
// A tick source the test steps by hand, installed for the fixture's lifetime.

#include <cstdint>

#include "duvo/core/xClock.h"

class FakeClock {
 public:
  explicit FakeClock(uint32_t start = 1000) {
    now() = start;
    reads() = 0;
    xSetTickSource(&FakeClock::read);
    xResetMilliseconds();
  }
  ~FakeClock() {
    xSetTickSource(nullptr);
    xResetMilliseconds();
  }
  // Sets the raw tick count without moving the library's zero point.
  static void SetTicks(uint32_t ticks) { now() = ticks; }
  static void Advance(uint32_t ms) { now() += ms; }
  static uint32_t Ticks() { return now(); }
  // Reads of the clock since the fixture began.
  static int Reads() { return reads(); }

 private:
  static uint32_t& now() {
    static uint32_t ticks = 0;
    return ticks;
  }
  static int& reads() {
    static int count = 0;
    return count;
  }
  static uint32_t read() { return ++reads(), now(); }
};
