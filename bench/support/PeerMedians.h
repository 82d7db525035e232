#pragma once
// A way for a benchmark to meet its peer on a busy machine: each case times
// our side and the peer's in turn inside one loop (so a load that comes and
// goes slows both alike), repeats that kRepetitions times, and the main
// prints per case the medians of both times and of their ratio, with the goal
// beside it. A case whose results differ from the peer's fails the run.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace zevbench {

inline constexpr int kRepetitions = 5;
// A case without a goal is reported for information only.
inline constexpr double kNoGoal = 0;

// Accumulates the time of the calls it wraps.
class Stopwatch {
 public:
  template <class F>
  void time(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    total_ += std::chrono::steady_clock::now() - start;
  }
  double seconds() const { return std::chrono::duration<double>(total_).count(); }

 private:
  std::chrono::steady_clock::duration total_{};
};

// Per repetition: microseconds per iteration of each side, ours / peer, and
// the goal (ours at most goal times the peer's time).
inline void reportPair(benchmark::State& state, const Stopwatch& ours, const Stopwatch& peer, double goal) {
  const double n = double(state.iterations());
  state.counters["ours_us"] = ours.seconds() / n * 1e6;
  state.counters["peer_us"] = peer.seconds() / n * 1e6;
  state.counters["ratio"] = ours.seconds() / peer.seconds();
  state.counters["goal"] = goal;
}

// Every case runs kRepetitions times; only the aggregates are shown.
inline void repeatedPair(benchmark::internal::Benchmark* b) {
  b->Repetitions(kRepetitions)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
}

class PeerMedianSummary : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal, so logs and pipes stay plain text.
  explicit PeerMedianSummary(std::string peer)
      : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OutputOptions(OO_Tabular)), peer_(std::move(peer)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) {
        const std::string failure = run.benchmark_name() + ": " + run.error_message;
        if (failed_.empty() || failed_.back() != failure) failed_.push_back(failure);  // once per case
        continue;
      }
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") lines_.push_back(line(run));
    }
  }

  // Prints the summary; false when a case failed.
  bool printSummary() const {
    std::printf("\nmedians of %d runs (ours / %s; lower is better for us):\n", kRepetitions, peer_.c_str());
    for (const std::string& l : lines_) std::printf("%s\n", l.c_str());
    for (const std::string& f : failed_) std::printf("FAILED %s\n", f.c_str());
    return failed_.empty();
  }

 private:
  static double counter(const Run& run, const char* name) {
    auto it = run.counters.find(name);
    return it == run.counters.end() ? 0 : it->second.value;
  }

  static std::string duration(double us) {
    char text[32];
    if (us >= 1000) std::snprintf(text, sizeof text, "%.2f ms", us / 1000);
    else std::snprintf(text, sizeof text, "%.1f us", us);
    return text;
  }

  std::string line(const Run& run) const {
    std::string name = run.run_name.function_name;
    if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
    const double ratio = counter(run, "ratio"), goal = counter(run, "goal");
    char goalText[48] = "no goal";
    if (goal != kNoGoal) std::snprintf(goalText, sizeof goalText, "goal at most %.1f", goal);
    char text[320];
    std::snprintf(text, sizeof text, "ratio %s: %.2f (ours %s, %s %s; %s%s)", name.c_str(), ratio,
                  duration(counter(run, "ours_us")).c_str(), peer_.c_str(), duration(counter(run, "peer_us")).c_str(),
                  goalText, goal != kNoGoal && ratio > goal ? ", MISSED" : "");
    return text;
  }

  std::string peer_;
  std::vector<std::string> lines_;
  std::vector<std::string> failed_;
};

// Runs the registered cases; exits 1 when a case failed.
inline int runWithPeerMedians(int argc, char** argv, const char* peer) {
  benchmark::Initialize(&argc, argv);
  PeerMedianSummary reporter(peer);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const bool ok = reporter.printSummary();
  benchmark::Shutdown();
  return ok ? 0 : 1;
}

}  // namespace zevbench
