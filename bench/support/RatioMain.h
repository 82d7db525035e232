#pragma once
// The main of a benchmark that measures the project against a peer: runs every
// registered benchmark, then prints one line "ratio <label>: <ours / peer>" per
// pair (real time per iteration; lower is better for the project).
// A run is named by its full benchmark name ("BM_Parse/10", "BM_Queue/real_time")
// or by its function name when that is unique.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace zevbench {

struct Ratio {
  std::string label;
  std::string ours;
  std::string peer;
};

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal, so logs and pipes stay plain text.
  RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_None) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const double ns = run.GetAdjustedRealTime();
      byFullName_[run.benchmark_name()] = ns;
      auto [it, fresh] = byFunction_.emplace(run.run_name.function_name, ns);
      if (!fresh) it->second = -1;  // several runs share the function name: ask by full name
    }
  }

  // The time of a run, or a negative number when it did not run.
  double timeOf(const std::string& name) const {
    if (auto it = byFullName_.find(name); it != byFullName_.end()) return it->second;
    if (auto it = byFunction_.find(name); it != byFunction_.end()) return it->second;
    return -1;
  }

  void printRatios(const std::vector<Ratio>& ratios) const {
    for (const Ratio& r : ratios) {
      const double ours = timeOf(r.ours), peer = timeOf(r.peer);
      if (ours > 0 && peer > 0) std::printf("ratio %s: %.3f\n", r.label.c_str(), ours / peer);
    }
  }

 private:
  std::map<std::string, double> byFullName_;
  std::map<std::string, double> byFunction_;
};

inline int runWithRatios(int argc, char** argv, const std::vector<Ratio>& ratios) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatios(ratios);
  benchmark::Shutdown();
  return 0;
}

}  // namespace zevbench
