/*
 * Supplies millisecond ticks, a nanosecond performance counter and conversions between Unix time
 * and file time. Both tick readers add one shared offset, taken from the environment at first use
 * and replaceable at run time. The performance counter and the file times ignore that offset.
 */
#include "plat/clock.h"

#include <atomic>
#include <cstdlib>
#include <ctime>

namespace plat {
namespace {

// Base 0 lets strtoul accept decimal, 0x hexadecimal and leading-zero octal; text that is no
// number gives 0.
DWORD offsetFromEnvironment() {
  const char* text = std::getenv("ZEV_TICK_OFFSET");
  return text ? static_cast<DWORD>(std::strtoul(text, nullptr, 0)) : 0;
}

std::atomic<DWORD>& offsetCell() {
  static std::atomic<DWORD> offset{offsetFromEnvironment()};
  return offset;
}

int64_t monotonicNanoseconds(clockid_t clock = CLOCK_MONOTONIC) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// 1601-01-01 to 1970-01-01 in 100 ns units.
constexpr uint64_t kUnixEpochAsFileTime = 116444736000000000ULL;

}  // namespace

// The count wraps at 32 bits, about every 49.7 days, so compare ticks by unsigned difference.
DWORD tickCount() {
  const auto ms = static_cast<uint64_t>(monotonicNanoseconds() / 1000000);
  return static_cast<DWORD>(ms) + offsetCell().load(std::memory_order_relaxed);
}

DWORD coarseTickCount() {
  // Seconds and the milliseconds of the nanoseconds apart: the same count
  // as the nanoseconds' total divided, without the 64-bit division (this is
  // read before every event a step handles).
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  const auto ms = static_cast<DWORD>(static_cast<uint64_t>(ts.tv_sec) * 1000u) +
                  static_cast<DWORD>(static_cast<uint32_t>(ts.tv_nsec) / 1000000u);
  return ms + offsetCell().load(std::memory_order_relaxed);
}

// Relaxed order is enough because the offset publishes no other data.
void setTickOffset(DWORD offset) { offsetCell().store(offset, std::memory_order_relaxed); }
DWORD tickOffset() { return offsetCell().load(std::memory_order_relaxed); }

int64_t performanceCounter() { return monotonicNanoseconds(); }
int64_t performanceFrequency() { return 1000000000; }

// One second is 10,000,000 units, and a remainder below 100 ns is dropped: 1 s and 250 ns add
// 10,000,002 to the epoch.
uint64_t fileTimeFromUnix(int64_t unixSeconds, uint32_t nanoseconds) {
  return kUnixEpochAsFileTime + static_cast<uint64_t>(unixSeconds) * 10000000ULL + nanoseconds / 100;
}

int64_t unixFromFileTime(uint64_t fileTime) {
  return static_cast<int64_t>((fileTime - kUnixEpochAsFileTime) / 10000000ULL);
}

uint64_t fileTimeNow() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return fileTimeFromUnix(ts.tv_sec, static_cast<uint32_t>(ts.tv_nsec));
}

}  // namespace plat
