#pragma once
// Milestones of a run in the shell log, each with the milliseconds since the
// program started ("1234 ms: The first page is shown."), so a reader of
// ZEVlog.txt (a person, a test, the start-up benchmark) sees what happened
// when. Thread-safe.

#include <string_view>

namespace shell {

// The run's clock starts at the first call (the program calls it first thing).
void StartMilestoneClock();
void LogMilestone(std::string_view text);

}  // namespace shell
