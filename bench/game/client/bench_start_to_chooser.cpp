// The game's start to the room chooser against the testbed, in ms: from
// ClientDLLstart until the lobby's bot has accepted the chooser's logon (the
// dispatch file and the update script downloaded from nginx, the game
// objects made and started, the lobby joined on InspIRCd and the logon
// challenge answered). The peer is the network's own floor for the same
// lobby logon: a bare IRC client on a socket that registers, joins the lobby
// and reads the bot's challenge. Both run against the same servers and bot.
#include <benchmark/benchmark.h>

#include "BenchMedians.h"

#include <unistd.h>

#include <chrono>
#include <functional>
#include <cstdlib>
#include <memory>
#include <string>

#include "GameTestbed.h"
#include "game/core/ClientDLL.h"
#include "plat/display.h"
#include "plat/module.h"
#include "plat/queue.h"
#include "plat/window.h"

namespace {

const char* queryValue(const char* name) { return std::string(name) == "age" ? "30" : "5"; }
uint32_t transformValue(uint32_t value) { return value; }

// The testbed of the run: ended with the process, so that its servers and
// bots stop with the benchmark (the rig that holds the library does not end).
GameTestbed& testbedOfRun() {
  static GameTestbed testbed("bench-start");
  return testbed;
}

// The testbed and the loaded library, made once for the whole run.
struct Rig {
  Rig() : testbed(testbedOfRun()) {
    ready = testbed.Start(false, &error);
    if (!ready) return;
    plat::WindowClass wc;
    wc.className = "BenchStartHost";
    wc.windowProc = &plat::defWindowProc;
    plat::registerClass(wc);
    window = plat::createWindow(0, "BenchStartHost", "host", plat::WS_OVERLAPPED, 0, 0, 640, 480, nullptr, nullptr,
                                nullptr, nullptr);
    module = plat::loadModule(testbed.LibraryPath(), &error);
    ready = module != nullptr;
    if (!ready) return;
    start = reinterpret_cast<ClientDLLstartProc>(plat::getProcAddress(module, "ClientDLLstart"));
    stop = reinterpret_cast<ClientDLLstopProc>(plat::getProcAddress(module, "ClientDLLstop"));
  }
  GameTestbed& testbed;
  std::string error;
  bool ready = false;
  plat::HWND window = nullptr;
  plat::HMODULE module = nullptr;
  ClientDLLstartProc start = nullptr;
  ClientDLLstopProc stop = nullptr;
};

Rig& rig() {
  static Rig* r = new Rig;  // lives until the process ends, as the shell keeps the library
  return *r;
}

bool pumpUntil(const std::function<bool()>& done, int ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    plat::waitForMessage(2);
    plat::MSG msg;
    while (plat::peekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE)) plat::dispatchMessage(&msg);
  }
  return true;
}

void BM_GameStartToLobbyLogon(benchmark::State& state) {
  Rig& r = rig();
  if (!r.ready) return state.SkipWithError(r.error.c_str());
  for (auto _ : state) {
    const int before = GameTestbed::Count(r.testbed.LobbyBotLog(), "in #lobby");
    if (r.start(r.module, r.window, 0, 0, 640, 480, "cert", 4, "Bench", &transformValue, &queryValue) == 0)
      return state.SkipWithError("the game did not start");
    if (!pumpUntil([&] { return GameTestbed::Count(r.testbed.LobbyBotLog(), "in #lobby") > before; }, 30000))
      return state.SkipWithError("the lobby's bot never accepted the game");
    state.PauseTiming();
    r.stop();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_GameStartToLobbyLogon)->Iterations(1)->Repetitions(zevbench::kRepetitions)->Unit(benchmark::kMillisecond)->UseRealTime();

// A bare client: register, join the lobby, read the bot's logon_now.
bool bareLobbyJoin(uint16_t port, int serial) {
  const int fd = ConnectLoopback(port, 5000);
  bool ok = fd >= 0;
  const std::string nick = "peer" + std::to_string(serial);
  std::string seen;
  auto readUntil = [&](const std::string& text) {
    char buffer[4096];
    while (ok && seen.find(text) == std::string::npos) {
      ssize_t n = read(fd, buffer, sizeof buffer);
      if (n <= 0) ok = false;
      else seen.append(buffer, static_cast<size_t>(n));
    }
  };
  const std::string hello = "NICK " + nick + "\r\nUSER peer * * :peer\r\n";
  if (ok) ok = write(fd, hello.data(), hello.size()) == static_cast<ssize_t>(hello.size());
  readUntil(" 001 ");
  const std::string join = "JOIN #lobby\r\n";
  if (ok) ok = write(fd, join.data(), join.size()) == static_cast<ssize_t>(join.size());
  readUntil("logon_now");
  if (fd >= 0) {
    (void)!write(fd, "QUIT\r\n", 6);
    close(fd);
  }
  return ok;
}

void BM_BareIrcLobbyJoin(benchmark::State& state) {
  Rig& r = rig();
  if (!r.ready) return state.SkipWithError(r.error.c_str());
  static int serial = 0;
  for (auto _ : state)
    if (!bareLobbyJoin(r.testbed.First().Port(), ++serial)) return state.SkipWithError("the bare client failed");
}
BENCHMARK(BM_BareIrcLobbyJoin)->Iterations(1)->Repetitions(zevbench::kRepetitions)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  setenv("ZEV_DISPLAY", "headless", 0);
  setenv("ZEV_AUDIO", "null", 0);
  setenv("ZEV_BINARY_DIR", ZEV_TEST_BINARY_DIR, 0);
  setenv("ZEV_SOURCE_DIR", ZEV_TEST_SOURCE_DIR, 0);
  plat::setVirtualDisplay(plat::DisplayMode{1024, 768, 32});
  return zevbench::runWithRatios(argc, argv, {
      {"game start to the lobby logon / bare IRC lobby join", "BM_GameStartToLobbyLogon", "BM_BareIrcLobbyJoin",
       zevbench::kNoGoal},
  });
}
