/*
 * Logs lines stamped with the milliseconds since a start tick, which the first call of either
 * function sets.
 */
#include "app/StartupMilestones.h"

#include <atomic>
#include <string>

#include "core/ShellLog.h"
#include "plat/clock.h"

namespace shell {
namespace {
std::atomic<bool> started{false};
std::atomic<uint32_t> startTick{0};
}  // namespace

void StartMilestoneClock() {
  if (!started.exchange(true)) startTick = plat::tickCount();
}

void LogMilestone(std::string_view text) {
  StartMilestoneClock();
  // Unsigned subtraction survives a wrap of the counter: start 4294967290 and now 10 give 16.
  const uint32_t elapsed = plat::tickCount() - startTick;
  WriteShellLog(std::to_string(elapsed) + " ms: " + std::string(text));
}

}  // namespace shell
