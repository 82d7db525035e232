#pragma once
// How the auth benchmarks report: each benchmark times our side and GMP's on
// the same work inside one loop, repeats that at least five times, and the
// main prints per case the medians of our time, GMP's time and their ratio,
// with the goal beside it.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "GmpPeer.h"

namespace authbench {

inline constexpr int kRepetitions = 5;
// A case without a goal is reported for information only.
inline constexpr double kNoGoal = 0;

// Per repetition: microseconds per call of each side, ours / GMP and the goal.
inline void report(benchmark::State& state, const Stopwatch& ours, const Stopwatch& peer, double goal) {
  const double n = double(state.iterations());
  state.counters["ours_us"] = ours.seconds() / n * 1e6;
  state.counters["gmp_us"] = peer.seconds() / n * 1e6;
  state.counters["ratio"] = ours.seconds() / peer.seconds();
  state.counters["goal"] = goal;
}

// Every case runs kRepetitions times; only the aggregates are shown.
inline void repeated(benchmark::internal::Benchmark* b) {
  b->Repetitions(kRepetitions)->ReportAggregatesOnly(true)->MinTime(0.2)->Unit(benchmark::kMillisecond);
}

class MedianSummary : public benchmark::ConsoleReporter {
public:
  // Colours only on a terminal, so logs and pipes stay plain text.
  MedianSummary() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OutputOptions(OO_Tabular)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) {
        // Once per case, not once per repetition.
        const std::string failure = run.benchmark_name() + ": " + run.error_message;
        if (failed_.empty() || failed_.back() != failure) failed_.push_back(failure);
        continue;
      }
      if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median") continue;
      lines_.push_back(line(run));
    }
  }

  // Prints the summary; false when a case failed (results differed).
  bool printSummary() const {
    std::printf("\nmedians of %d runs (ours / GMP; lower is better for us):\n", kRepetitions);
    for (const std::string& l : lines_) std::printf("%s\n", l.c_str());
    for (const std::string& f : failed_) std::printf("FAILED %s\n", f.c_str());
    return failed_.empty();
  }

private:
  static double counter(const Run& run, const char* name) {
    auto it = run.counters.find(name);
    return it == run.counters.end() ? 0 : it->second.value;
  }

  static std::string line(const Run& run) {
    std::string name = run.run_name.function_name;
    if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
    char text[256];
    const double goal = counter(run, "goal");
    char goalText[48] = "no goal";
    if (goal != kNoGoal) std::snprintf(goalText, sizeof goalText, "goal at most %.1f", goal);
    std::snprintf(text, sizeof text, "ratio %s: %.2f (ours %.1f us, GMP %.1f us; %s%s)", name.c_str(),
                  counter(run, "ratio"), counter(run, "ours_us"), counter(run, "gmp_us"), goalText,
                  goal != kNoGoal && counter(run, "ratio") > goal ? ", MISSED" : "");
    return text;
  }

  std::vector<std::string> lines_;
  std::vector<std::string> failed_;
};

inline int runWithMedianSummary(int argc, char** argv, const char* note) {
  benchmark::Initialize(&argc, argv);
  if (note) std::printf("%s\n", note);
  MedianSummary reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const bool ok = reporter.printSummary();
  benchmark::Shutdown();
  return ok ? 0 : 1;
}

}  // namespace authbench
