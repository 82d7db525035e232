#pragma once
// How bench_sound reports: each case times our decoder and ffmpeg's in turn
// inside one loop (so a busy machine slows both alike), repeats that
// kRepetitions times, and the main prints per case the medians of both
// times and of their ratio, with the goal beside it.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace soundbench {

inline constexpr int kRepetitions = 5;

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

// Per repetition: milliseconds per stream of each side, ours / ffmpeg, the
// goal (ours at most goal times ffmpeg's time) and our speed as a multiple
// of real time.
inline void report(benchmark::State& state, const Stopwatch& ours, const Stopwatch& peer, double goal,
                   double audioSeconds) {
  const double n = double(state.iterations());
  state.counters["ours_ms"] = ours.seconds() / n * 1e3;
  state.counters["ffmpeg_ms"] = peer.seconds() / n * 1e3;
  state.counters["ratio"] = ours.seconds() / peer.seconds();
  state.counters["goal"] = goal;
  state.counters["ours_x_realtime"] = audioSeconds * n / ours.seconds();
}

inline void repeated(benchmark::internal::Benchmark* b) {
  b->Repetitions(kRepetitions)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
}

class MedianSummary : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal, so logs and pipes stay plain text.
  MedianSummary() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OutputOptions(OO_Tabular)) {}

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

  // Prints the summary; false when a case failed (its results differed).
  bool printSummary() const {
    std::printf("\nmedians of %d runs (ours / ffmpeg, time per stream; lower is better for us):\n", kRepetitions);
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
    const double ratio = counter(run, "ratio"), goal = counter(run, "goal");
    char text[256];
    std::snprintf(text, sizeof text, "ratio %s: %.2f (ours %.2f ms, ffmpeg %.2f ms; goal at most %.1f%s)",
                  run.run_name.function_name.c_str(), ratio, counter(run, "ours_ms"), counter(run, "ffmpeg_ms"), goal,
                  ratio > goal ? ", MISSED" : "");
    return text;
  }

  std::vector<std::string> lines_;
  std::vector<std::string> failed_;
};

inline int runWithMedianSummary(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  MedianSummary reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const bool ok = reporter.printSummary();
  benchmark::Shutdown();
  return ok ? 0 : 1;
}

}  // namespace soundbench
