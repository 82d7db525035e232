// Logins against the testbed on loopback: logins per second, and the CPU
// time one login costs while the server holds its answer for a second (the
// worker must wait, not spin). The peer figure is the wall time of the same
// login: the ratio CPU/wall shows how much of the wait was spent computing.
#include <benchmark/benchmark.h>
#include <time.h>

#include <ctime>

#include "AuthClient.h"
#include "AuthEntryPoints.h"
#include "AuthRecords.h"
#include "TestbedProcess.h"

using namespace authnettest;

namespace {

double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double wallSeconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

bool prepare(TestbedProcess& server) {
  zevauth::ResetClientForTests();
  auto record = initRecord("", 0, 0, 20000);
  if (zevauth::AuthInit(record.data()) != 0 || !server.Running()) return false;
  zevauth::AuthAddDirServer(server.DirAddress().c_str());
  auto request = loginRequest(u"bench", u"pw", u"", 1);
  std::vector<uint8_t> result(16);
  return zevauth::AuthLogin(request.data(), result.data()) == 0;
}

void BM_LoginsPerSecond(benchmark::State& state) {
  TestbedProcess server;
  if (!prepare(server)) {
    state.SkipWithError("testbed not ready");
    return;
  }
  auto request = loginRequest(u"bench", u"pw");
  std::vector<uint8_t> result(16);
  for (auto _ : state) {
    if (zevauth::AuthLogin(request.data(), result.data()) != 0) state.SkipWithError("login failed");
  }
  state.counters["logins/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LoginsPerSecond)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoginCpuWhileServerDelays(benchmark::State& state) {
  TestbedProcess server;
  if (!prepare(server)) {
    state.SkipWithError("testbed not ready");
    return;
  }
  server.Control("target=auth\nmode=delay\ndelay=1000\n");
  auto request = loginRequest(u"bench", u"pw");
  std::vector<uint8_t> result(16);
  double cpu = 0, wall = 0;
  for (auto _ : state) {
    const double c0 = cpuSeconds(), w0 = wallSeconds();
    if (zevauth::AuthLogin(request.data(), result.data()) != 0) state.SkipWithError("login failed");
    cpu += cpuSeconds() - c0;
    wall += wallSeconds() - w0;
  }
  const double n = double(state.iterations());
  state.counters["cpu_s/login"] = cpu / n;
  state.counters["wall_s/login"] = wall / n;
  state.counters["cpu/wall"] = wall > 0 ? cpu / wall : 0;
}
BENCHMARK(BM_LoginCpuWhileServerDelays)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
