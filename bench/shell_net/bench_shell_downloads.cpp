// Fetching 50 files of 100 KB from one nginx on loopback: the shell's
// download manager (SimulDownloads 3, each file installed into the shell
// folder by the expansion thread) against curl with three parallel
// transfers writing the same files to a folder. The download manager paces
// its passes and opens a new connection per file, as the shell's downloads
// do; curl reuses its connections. Prints the ratio.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "LoopbackNginx.h"
#include "BenchMedians.h"
#include "core/FileListEntry.h"
#include "core/ShellFolder.h"
#include "core/Updater.h"
#include "core/ZEVdownloadMgr.h"

namespace {

namespace fs = std::filesystem;
constexpr int kFiles = 50;
constexpr size_t kFileSize = 100 * 1024;

// nginx serving the files under the names the shell asks for first (the
// last character replaced by "_"; uncompressed, so expansion is a copy).
class Server {
 public:
  Server() : nginx_("bench-shell-net") {
    if (nginx_.Folder().empty()) return;
    fs::create_directories(nginx_.Folder() + "/www/zev");
    fs::create_directories(nginx_.Folder() + "/home");
    std::mt19937 random(3);
    for (int i = 0; i < kFiles; ++i) {
      std::string bytes(kFileSize, '\0');
      for (char& c : bytes) c = static_cast<char>(random());
      std::ofstream(nginx_.Folder() + "/www/zev/file" + std::to_string(i) + ".bi_", std::ios::binary) << bytes;
    }
    setenv("ZEV_HOME", (nginx_.Folder() + "/home").c_str(), 1);
  }
  bool Ready() const { return nginx_.Ready(); }
  std::string Host() const { return nginx_.Host(); }
  std::string Fresh(const std::string& name) const {
    const std::string path = nginx_.Folder() + "/" + name;
    fs::remove_all(path);
    fs::create_directories(path);
    return path;
  }

 private:
  zevbench::LoopbackNginx nginx_;
};

Server& TheServer() {
  static Server server;
  return server;
}

void BM_DownloadManager(benchmark::State& state) {
  if (!TheServer().Ready()) return state.SkipWithError("nginx is missing");
  for (auto _ : state) {
    state.PauseTiming();
    shell::SetShellFolder(TheServer().Fresh("shell"));
    shell::Updater updater;
    int error = 0;
    if (!updater.Init(error)) return state.SkipWithError("no updater");
    updater.AddUpdateServer(zevauth::ServerAddress::Parse(TheServer().Host()));
    for (int i = 0; i < kFiles; ++i)
      updater.QueueFile(shell::FileListEntry("file" + std::to_string(i) + ".bin " + std::to_string(kFileSize) + " d t"));
    state.ResumeTiming();
    updater.StartDownloads();
    updater.DownloadManager()->Wait(120000);
    if (!updater.DownloadsDone()) return state.SkipWithError("downloads failed");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kFiles * int64_t(kFileSize));
}

void BM_CurlParallel(benchmark::State& state) {
  if (!TheServer().Ready() || std::system("curl --version >/dev/null 2>&1") != 0)
    return state.SkipWithError("nginx or curl is missing");
  std::string command = "curl --silent --no-progress-meter --fail --parallel --parallel-max 3";
  for (int i = 0; i < kFiles; ++i)
    command += " http://" + TheServer().Host() + "/zev/file" + std::to_string(i) + ".bi_ -o file" + std::to_string(i);
  for (auto _ : state) {
    state.PauseTiming();
    const std::string run = "cd '" + TheServer().Fresh("curl") + "' && " + command;
    state.ResumeTiming();
    if (std::system(run.c_str()) != 0) return state.SkipWithError("curl failed");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kFiles * int64_t(kFileSize));
}

BENCHMARK(BM_DownloadManager)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_CurlParallel)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

}  // namespace

int main(int argc, char** argv) {
  return zevbench::runWithRatios(
      argc, argv, {{"50 files of 100 KB, download manager / curl --parallel-max 3", "BM_DownloadManager",
                    "BM_CurlParallel"}});
}
