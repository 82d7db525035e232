#pragma once
// Thread placement for round-trip benchmarks. A round trip's time depends
// mostly on where the scheduler puts the two threads (one core, two cores
// sharing a cache, a sleeping core), so each side of a comparison pins its
// threads to the same two cores: the comparison then measures the queues,
// not the placement.

#include <pthread.h>
#include <sched.h>

namespace platbench {

// The first two cores this process may run on (or the same one twice).
inline void benchCores(int& first, int& second) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  first = second = -1;
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (!CPU_ISSET(cpu, &allowed)) continue;
    if (first < 0) {
      first = cpu;
    } else {
      second = cpu;
      return;
    }
  }
  second = first;
}

// Pins the calling thread to one core; a refusal leaves it where it is.
inline void pinTo(int cpu) {
  if (cpu < 0) return;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(cpu, &one);
  pthread_setaffinity_np(pthread_self(), sizeof one, &one);
}

// Restores the calling thread's freedom to run anywhere it was allowed.
class PinnedForScope {
 public:
  explicit PinnedForScope(int cpu) {
    sched_getaffinity(0, sizeof saved_, &saved_);
    pinTo(cpu);
  }
  ~PinnedForScope() { pthread_setaffinity_np(pthread_self(), sizeof saved_, &saved_); }

 private:
  cpu_set_t saved_;
};

}  // namespace platbench
