#pragma once
// How every benchmark meets its peer and reports: each ratio is ours / peer
// (lower is better for us), taken from medians of at least kRepetitions runs,
// printed as one line with both times and the goal beside it:
//
//   ratio <label>: 0.83 (ours 1.20 ms, <peer> 1.45 ms; medians of 5 runs; goal at most 1.0, met)
//
// Two ways to time the sides:
// - runWithRatios: the project and the peer are separate benchmarks, paired
//   by name ("BM_Parse/10" or a function name that is unique). Every
//   benchmark runs kRepetitions times unless it or the command line says
//   otherwise; with interleave the repetitions of all benchmarks run in a
//   random order, so a load that comes and goes slows both sides alike. A
//   ratio without a peer names a case that times both sides in turn
//   (timeInTurn): on a machine whose speed swings from one minute to the
//   next, two sides timed apart meet it at different speeds.
// - runWithPeerMedians: each case times both sides in turn inside one loop
//   (Stopwatch, reportPair) and repeats that (repeatedPair). A case that
//   fails (results differ from the peer's) fails the run.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <set>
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

inline double median(std::vector<double> values) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

inline std::string durationText(double us) {
  char text[32];
  if (us >= 1e6) std::snprintf(text, sizeof text, "%.2f s", us / 1e6);
  else if (us >= 1000) std::snprintf(text, sizeof text, "%.2f ms", us / 1000);
  else if (us >= 1) std::snprintf(text, sizeof text, "%.2f us", us);
  else std::snprintf(text, sizeof text, "%.1f ns", us * 1000);
  return text;
}

// The one line of a ratio; goal: highest ratio that meets it, kNoGoal for none.
inline std::string ratioLine(const std::string& label, double ratio, double oursUs, double peerUs, const std::string& peer,
                             size_t runs, double goal) {
  std::string note = "ours " + durationText(oursUs) + ", " + peer + " " + durationText(peerUs);
  note += runs > 1 ? "; medians of " + std::to_string(runs) + " runs" : "; 1 run";
  if (goal != kNoGoal) {
    char text[64];
    std::snprintf(text, sizeof text, "; goal at most %.3g, %s", goal, ratio > goal ? "MISSED" : "met");
    note += text;
  } else {
    note += "; no goal";
  }
  char head[320];
  std::snprintf(head, sizeof head, "ratio %s: %.3f (", label.c_str(), ratio);
  return head + note + ")";
}

inline bool isTerminal() { return isatty(STDOUT_FILENO) != 0; }

// ---- separate benchmarks per side ----

struct Ratio {
  std::string label;
  std::string ours;
  // Empty when `ours` times both sides in turn (reportPair): its median ratio is shown.
  std::string peer;
  double goal = kNoGoal;
  // Our time is divided by this first (a run that does the peer's work this
  // many times over, such as one delivery to each of 20 owners).
  double oursDivisor = 1;
  std::string peerName = "peer";
};

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal, so logs and pipes stay plain text.
  RatioReporter() : ConsoleReporter(isTerminal() ? OO_Defaults : OO_None) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // Repetitions of one benchmark share a name: their "/repeats:N" is dropped.
      benchmark::BenchmarkName runName = run.run_name;
      runName.repetitions.clear();
      const std::string name = runName.str();
      functionRuns_[run.run_name.function_name].insert(name);
      if (run.error_occurred) {
        failed_[name] = run.error_message;
        continue;
      }
      const double us = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e6;
      if (run.run_type == Run::RT_Aggregate) {
        if (run.aggregate_name != "median") continue;
        medians_[name] = {us, static_cast<size_t>(run.repetitions)};
        if (auto ratio = run.counters.find("ratio"); ratio != run.counters.end())
          pairs_[name] = {ratio->second.value, run.counters.at("ours_us").value, run.counters.at("peer_us").value,
                          static_cast<size_t>(run.repetitions)};
      } else {
        times_[name].push_back(us);
      }
    }
  }

  void printRatios(const std::vector<Ratio>& ratios) const {
    for (const Ratio& r : ratios) {
      if (r.peer.empty()) {
        printPair(r);
        continue;
      }
      std::string failure = failureOf(r.ours);
      if (const std::string peerFailure = failureOf(r.peer); !peerFailure.empty())
        failure += (failure.empty() ? "" : "; ") + peerFailure;
      if (!failure.empty()) {
        std::printf("ratio %s: not measured (%s)\n", r.label.c_str(), failure.c_str());
        continue;
      }
      const Measured ours = measured(r.ours), peer = measured(r.peer);
      if (ours.us <= 0 || peer.us <= 0) {
        std::printf("ratio %s: not measured (%s did not run)\n", r.label.c_str(),
                    (ours.us <= 0 ? r.ours : r.peer).c_str());
        continue;
      }
      const double oursUs = ours.us / r.oursDivisor;
      std::printf("%s\n",
                  ratioLine(r.label, oursUs / peer.us, oursUs, peer.us, r.peerName, std::min(ours.runs, peer.runs),
                            r.goal)
                      .c_str());
    }
  }

 private:
  struct Measured {
    double us = -1;
    size_t runs = 0;
  };

  // Both sides timed in turn inside one case: the median of its runs' ratios.
  struct Pair {
    double ratio = 0, oursUs = 0, peerUs = 0;
    size_t runs = 0;
  };

  void printPair(const Ratio& r) const {
    if (const std::string failure = failureOf(r.ours); !failure.empty()) {
      std::printf("ratio %s: not measured (%s)\n", r.label.c_str(), failure.c_str());
      return;
    }
    auto it = pairs_.find(fullName(r.ours));
    if (it == pairs_.end()) {
      std::printf("ratio %s: not measured (%s did not run)\n", r.label.c_str(), r.ours.c_str());
      return;
    }
    const Pair& p = it->second;
    std::printf("%s\n", ratioLine(r.label, p.ratio, p.oursUs, p.peerUs, r.peerName, p.runs, r.goal).c_str());
  }

  // A function name stands for its runs only when it has one full name.
  std::string fullName(const std::string& name) const {
    if (times_.count(name) || medians_.count(name) || failed_.count(name)) return name;
    auto it = functionRuns_.find(name);
    if (it != functionRuns_.end() && it->second.size() == 1) return *it->second.begin();
    return name;
  }

  // The library's median when it made one, else the median of the runs seen.
  Measured measured(const std::string& name) const {
    const std::string full = fullName(name);
    if (auto it = medians_.find(full); it != medians_.end()) return it->second;
    auto it = times_.find(full);
    if (it == times_.end() || it->second.empty()) return {};
    return {median(it->second), it->second.size()};
  }

  std::string failureOf(const std::string& name) const {
    auto it = failed_.find(fullName(name));
    return it == failed_.end() ? std::string() : it->first + ": " + it->second;
  }

  std::map<std::string, std::vector<double>> times_;  // microseconds per iteration
  std::map<std::string, Measured> medians_;
  std::map<std::string, Pair> pairs_;
  std::map<std::string, std::set<std::string>> functionRuns_;
  std::map<std::string, std::string> failed_;
};

inline bool hasFlag(int argc, char** argv, const char* flag) {
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], flag, std::strlen(flag)) == 0) return true;
  return false;
}

inline int runWithRatios(int argc, char** argv, const std::vector<Ratio>& ratios, bool interleave = false) {
  std::vector<char*> args(argv, argv + argc);
  // Defaults only: the command line still wins.
  static char repetitions[] = "--benchmark_repetitions=5";
  static char aggregates[] = "--benchmark_report_aggregates_only=true";
  static char interleaving[] = "--benchmark_enable_random_interleaving=true";
  if (!hasFlag(argc, argv, "--benchmark_repetitions")) {
    args.insert(args.begin() + 1, repetitions);
    if (!hasFlag(argc, argv, "--benchmark_report_aggregates_only")) args.insert(args.begin() + 1, aggregates);
  }
  if (interleave && !hasFlag(argc, argv, "--benchmark_enable_random_interleaving"))
    args.insert(args.begin() + 1, interleaving);
  argc = static_cast<int>(args.size());
  argv = args.data();
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatios(ratios);
  benchmark::Shutdown();
  return 0;
}

// ---- both sides timed inside one case ----

// Per repetition: microseconds per run of each side, ours / peer, and the
// goal (ours at most goal times the peer's time).
inline void reportTimes(benchmark::State& state, double oursUs, double peerUs, double goal) {
  state.counters["ours_us"] = oursUs;
  state.counters["peer_us"] = peerUs;
  state.counters["ratio"] = oursUs / peerUs;
  state.counters["goal"] = goal;
}

// reportTimes for two sides run once in each iteration.
inline void reportPair(benchmark::State& state, const Stopwatch& ours, const Stopwatch& peer, double goal) {
  const double n = double(state.iterations());
  reportTimes(state, ours.seconds() / n * 1e6, peer.seconds() / n * 1e6, goal);
}

// Times `ours` and `peer` in turns: on every iteration of the case, each
// side runs again and again for at least kTurnMs, the one that goes first
// changing each time. A load that comes and goes over seconds then slows
// both alike, while each side runs with its own data in the caches (only a
// turn's first run finds the other's there). `prepareOurs`, when given, runs
// untimed before each of ours. Reports microseconds per run of each side,
// their ratio and the goal.
template <class Ours, class Peer>
void timeInTurn(benchmark::State& state, Ours&& ours, Peer&& peer, double goal,
                const std::function<void()>& prepareOurs = {}) {
  constexpr double kTurnMs = 2;
  Stopwatch oursTime, peerTime;
  double oursRuns = 0, peerRuns = 0;
  auto turn = [](Stopwatch& time, double& runs, const std::function<void()>& prepare, auto&& run) {
    const double end = time.seconds() + kTurnMs / 1000;
    do {
      if (prepare) prepare();
      time.time(run);
      ++runs;
    } while (time.seconds() < end);
  };
  bool oursFirst = true;
  for (auto _ : state) {
    if (oursFirst) turn(oursTime, oursRuns, prepareOurs, ours);
    turn(peerTime, peerRuns, {}, peer);
    if (!oursFirst) turn(oursTime, oursRuns, prepareOurs, ours);
    oursFirst = !oursFirst;
  }
  if (oursRuns == 0 || peerRuns == 0) return;
  reportTimes(state, oursTime.seconds() / oursRuns * 1e6, peerTime.seconds() / peerRuns * 1e6, goal);
}

// Every case runs kRepetitions times; only the aggregates are shown.
inline void repeatedPair(benchmark::internal::Benchmark* b) {
  b->Repetitions(kRepetitions)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
}

class PeerMedianSummary : public benchmark::ConsoleReporter {
 public:
  explicit PeerMedianSummary(std::string peer)
      : ConsoleReporter(isTerminal() ? OO_Defaults : OutputOptions(OO_Tabular)), peer_(std::move(peer)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) {
        const std::string failure = run.benchmark_name() + ": " + run.error_message;
        if (failed_.empty() || failed_.back() != failure) failed_.push_back(failure);  // once per case
        continue;
      }
      if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median") continue;
      std::string name = run.run_name.function_name;
      if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
      lines_.push_back(ratioLine(name, counter(run, "ratio"), counter(run, "ours_us"), counter(run, "peer_us"), peer_,
                                 static_cast<size_t>(run.repetitions), counter(run, "goal")));
    }
  }

  // Prints the summary; false when a case failed.
  bool printSummary() const {
    std::printf("\nours / %s (lower is better for us):\n", peer_.c_str());
    for (const std::string& l : lines_) std::printf("%s\n", l.c_str());
    for (const std::string& f : failed_) std::printf("FAILED %s\n", f.c_str());
    return failed_.empty();
  }

 private:
  static double counter(const Run& run, const char* name) {
    auto it = run.counters.find(name);
    return it == run.counters.end() ? 0 : it->second.value;
  }

  std::string peer_;
  std::vector<std::string> lines_;
  std::vector<std::string> failed_;
};

// Runs the registered cases; exits 1 when a case failed. note: printed first.
inline int runWithPeerMedians(int argc, char** argv, const char* peer, const char* note = nullptr) {
  benchmark::Initialize(&argc, argv);
  if (note) std::printf("%s\n", note);
  PeerMedianSummary reporter(peer);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const bool ok = reporter.printSummary();
  benchmark::Shutdown();
  return ok ? 0 : 1;
}

}  // namespace zevbench
