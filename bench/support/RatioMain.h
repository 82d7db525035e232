#pragma once
// The main of a benchmark that measures the project against a peer: runs every
// registered benchmark, then prints one line "ratio <label>: <ours / peer>" per
// pair (real time per iteration; lower is better for the project).
// A run is named by its full benchmark name ("BM_Parse/10", "BM_Queue/real_time")
// or by its function name when that is unique. A benchmark run with
// repetitions gives each side's median over them; the line then says how many
// runs it took and, when the pair has a goal, the goal and whether it was met.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace zevbench {

struct Ratio {
  std::string label;
  std::string ours;
  std::string peer;
  // Highest ratio that meets the goal; 0: no goal.
  double goal = 0;
  // Our time is divided by this first (a run that does the peer's work this
  // many times over, such as one delivery to each of 20 owners).
  double oursDivisor = 1;
};

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal, so logs and pipes stay plain text.
  RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_None) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // The medians are taken here, from the runs themselves.
      if (run.run_type == Run::RT_Aggregate) continue;
      // Repetitions of one benchmark share a name: their "/repeats:N" is dropped.
      benchmark::BenchmarkName runName = run.run_name;
      runName.repetitions.clear();
      const std::string name = runName.str();
      functionRuns_[run.run_name.function_name].insert(name);
      if (run.error_occurred) {
        failed_[name] = run.error_message;
        continue;
      }
      times_[name].push_back(run.GetAdjustedRealTime());
    }
  }

  // The median time of a run, or a negative number when it did not run.
  double timeOf(const std::string& name) const {
    const std::vector<double>* times = timesOf(name);
    if (!times || times->empty()) return -1;
    std::vector<double> sorted = *times;
    std::sort(sorted.begin(), sorted.end());
    const size_t n = sorted.size();
    return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
  }

  size_t runsOf(const std::string& name) const {
    const std::vector<double>* times = timesOf(name);
    return times ? times->size() : 0;
  }

  void printRatios(const std::vector<Ratio>& ratios) const {
    for (const Ratio& r : ratios) {
      std::string failure = failureOf(r.ours);
      if (const std::string peerFailure = failureOf(r.peer); !peerFailure.empty())
        failure += (failure.empty() ? "" : "; ") + peerFailure;
      if (!failure.empty()) {
        std::printf("ratio %s: not measured (%s)\n", r.label.c_str(), failure.c_str());
        continue;
      }
      const double ours = timeOf(r.ours), peer = timeOf(r.peer);
      if (ours <= 0 || peer <= 0) continue;
      const double ratio = ours / r.oursDivisor / peer;
      const size_t runs = std::min(runsOf(r.ours), runsOf(r.peer));
      std::string note;
      if (runs > 1) note = "medians of " + std::to_string(runs) + " runs";
      if (r.goal > 0) {
        char goal[64];
        std::snprintf(goal, sizeof goal, "goal at most %.3g%s", r.goal, ratio > r.goal ? ", MISSED" : ", met");
        note += (note.empty() ? "" : "; ") + std::string(goal);
      }
      if (note.empty()) {
        std::printf("ratio %s: %.3f\n", r.label.c_str(), ratio);
      } else {
        std::printf("ratio %s: %.3f (%s)\n", r.label.c_str(), ratio, note.c_str());
      }
    }
  }

 private:
  // A function name stands for its runs only when it has one full name.
  std::string fullName(const std::string& name) const {
    if (times_.count(name) || failed_.count(name)) return name;
    auto it = functionRuns_.find(name);
    if (it != functionRuns_.end() && it->second.size() == 1) return *it->second.begin();
    return name;
  }

  const std::vector<double>* timesOf(const std::string& name) const {
    auto it = times_.find(fullName(name));
    return it == times_.end() ? nullptr : &it->second;
  }

  std::string failureOf(const std::string& name) const {
    auto it = failed_.find(fullName(name));
    return it == failed_.end() ? std::string() : it->first + ": " + it->second;
  }

  std::map<std::string, std::vector<double>> times_;
  std::map<std::string, std::set<std::string>> functionRuns_;
  std::map<std::string, std::string> failed_;
};

// With interleave, the repetitions of all benchmarks run in a random order,
// so a machine whose load changes meanwhile slows both sides of a ratio alike.
inline int runWithRatios(int argc, char** argv, const std::vector<Ratio>& ratios, bool interleave = false) {
  std::vector<char*> args(argv, argv + argc);
  static char interleaving[] = "--benchmark_enable_random_interleaving=true";
  if (interleave) args.insert(args.begin() + 1, interleaving);  // the command line still wins
  argc = static_cast<int>(args.size());
  argv = args.data();
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatios(ratios);
  benchmark::Shutdown();
  return 0;
}

}  // namespace zevbench
