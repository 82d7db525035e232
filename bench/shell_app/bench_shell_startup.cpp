// From the Login dialog's OK to what the member sees: the first page shown,
// the game started in the start page's frame, and the game signed in (less
// the sign-in's fixed pause of 2000 ms, reported apart as
// fixed_pause_ms). Movies are off, so the main window's pause after them
// does not happen. The peer is curl fetching what the first page needed
// (shell.cfg, files.lst, the manifest, the three pages and their pictures)
// from the same server in one run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "BenchMedians.h"
#include "ShellProgram.h"

namespace {

using shell_program::ShellProcess;
using shell_program::Testbed;

constexpr double kSignInPauseMs = 2000;

Testbed& TheTestbed() {
  static Testbed testbed("movies = 0\n");
  return testbed;
}

// The milliseconds the log gives a milestone ("1234 ms: text"); -1 when absent.
double MilestoneMs(const std::string& log, const std::string& text) {
  const size_t at = log.find(" ms: " + text);
  if (at == std::string::npos) return -1;
  const size_t start = log.rfind(' ', at - 1);
  return std::atof(log.substr(start + 1, at - start - 1).c_str());
}

void BM_ShellLoginToFirstPage(benchmark::State& state) {
  if (!TheTestbed().Started()) return state.SkipWithError("the testbed did not start");
  {
    // The first start installs the files; the measured ones find them current.
    ShellProcess warm(TheTestbed());
    if (!warm.WaitForLog("The display is enabled.")) return state.SkipWithError("the shell did not start");
    warm.Close();
  }
  double toGame = 0, toSignIn = 0, runs = 0;
  for (auto _ : state) {
    ShellProcess shell(TheTestbed());
    if (!shell.WaitForLog("The display is enabled.")) return state.SkipWithError("the shell did not start");
    const std::string log = shell.Log();
    shell.Close();
    const double ok = MilestoneMs(log, "Dialog 133 ended with 1.");
    const double page = MilestoneMs(log, "A page is shown.");
    const double game = MilestoneMs(log, "The game starts in its frame.");
    const double signedIn = MilestoneMs(log, "Signed in to the game.");
    if (ok < 0 || page < 0 || game < 0 || signedIn < 0) return state.SkipWithError("a milestone is missing");
    state.SetIterationTime((page - ok) / 1000.0);
    toGame += game - ok;
    toSignIn += signedIn - ok - kSignInPauseMs;
    ++runs;
  }
  state.counters["to_game_start_ms"] = toGame / runs;
  state.counters["to_sign_in_ms"] = toSignIn / runs;
  state.counters["fixed_pause_ms"] = kSignInPauseMs;
}

void BM_CurlFetchesTheFirstPage(benchmark::State& state) {
  if (!TheTestbed().Started() || std::system("curl --version >/dev/null 2>&1") != 0)
    return state.SkipWithError("the testbed or curl is missing");
  const std::string base = "http://127.0.0.1:" + std::to_string(TheTestbed().Port(3));
  std::string command = "curl --silent --fail";
  for (const char* path : {"/cfg/shell.cfg", "/cfg/files.lst", "/cfg/manifest.sig", "/pages/index.html",
                           "/pages/top.html", "/pages/side.html", "/pages/logo.gif", "/pages/btn-rules.gif",
                           "/pages/btn-rules-over.gif", "/pages/btn-rules-off.gif", "/pages/btn-help.gif",
                           "/pages/btn-help-over.gif", "/pages/btn-help-off.gif", "/pages/ad-placeholder.gif"})
    command += " " + base + path + " -o /dev/null";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) return state.SkipWithError("curl failed");
}

BENCHMARK(BM_ShellLoginToFirstPage)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_CurlFetchesTheFirstPage)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);

}  // namespace

int main(int argc, char** argv) {
  return zevbench::runWithRatios(argc, argv,
                                 {{"Login OK to first page shown, ZEVshell / curl fetching its files",
                                   "BM_ShellLoginToFirstPage", "BM_CurlFetchesTheFirstPage"}});
}
