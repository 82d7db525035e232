// Fetching 50 files of 100 KB from one nginx on loopback: the shell's
// download manager (SimulDownloads 3, each file installed into the shell
// folder by the expansion thread) against curl with three parallel
// transfers writing the same files to a folder. The download manager paces
// its passes and opens a new connection per file, as the shell's downloads
// do; curl reuses its connections. Prints the ratio.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "RatioMain.h"
#include "core/FileListEntry.h"
#include "core/ShellFolder.h"
#include "core/Updater.h"
#include "core/ZEVdownloadMgr.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
constexpr int kFiles = 50;
constexpr size_t kFileSize = 100 * 1024;

bool Accepts(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return ok;
}

int FreePort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t length = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
  ::close(fd);
  return ntohs(a.sin_port);
}

// nginx serving the files under the names the shell asks for first (the
// last character replaced by "_"; uncompressed, so expansion is a copy).
class Server {
 public:
  Server() {
    char pattern[] = "/tmp/bench-shell-net-XXXXXX";
    if (!::mkdtemp(pattern)) return;
    folder_ = pattern;
    fs::create_directories(folder_ + "/www/zev");
    fs::create_directories(folder_ + "/home");
    std::mt19937 random(3);
    for (int i = 0; i < kFiles; ++i) {
      std::string bytes(kFileSize, '\0');
      for (char& c : bytes) c = static_cast<char>(random());
      std::ofstream(folder_ + "/www/zev/file" + std::to_string(i) + ".bi_", std::ios::binary) << bytes;
    }
    port_ = FreePort();
    const std::string conf = folder_ + "/nginx.conf";
    std::ofstream(conf) << "daemon off;\nmaster_process off;\npid " << folder_ << "/nginx.pid;\nerror_log " << folder_
                        << "/error.log;\nevents { worker_connections 256; }\nhttp {\n access_log off;\n"
                        << " client_body_temp_path " << folder_ << "/b;\n proxy_temp_path " << folder_ << "/p;\n"
                        << " fastcgi_temp_path " << folder_ << "/f;\n uwsgi_temp_path " << folder_ << "/u;\n"
                        << " scgi_temp_path " << folder_ << "/s;\n server { listen 127.0.0.1:" << port_ << "; root "
                        << folder_ << "/www; }\n}\n";
    std::vector<std::string> argv = {"/usr/sbin/nginx", "-p", folder_, "-c", conf, "-e", folder_ + "/error.log"};
    std::vector<char*> args;
    for (auto& s : argv) args.push_back(s.data());
    args.push_back(nullptr);
    if (posix_spawn(&pid_, args[0], nullptr, nullptr, args.data(), environ) != 0) pid_ = -1;
    for (int i = 0; i < 500 && pid_ > 0 && !Accepts(port_); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    setenv("ZEV_HOME", (folder_ + "/home").c_str(), 1);
  }
  ~Server() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    if (!folder_.empty()) fs::remove_all(folder_);
  }
  bool Ready() const { return pid_ > 0 && Accepts(port_); }
  std::string Host() const { return "127.0.0.1:" + std::to_string(port_); }
  std::string Fresh(const std::string& name) const {
    const std::string path = folder_ + "/" + name;
    fs::remove_all(path);
    fs::create_directories(path);
    return path;
  }

 private:
  std::string folder_;
  int port_ = 0;
  pid_t pid_ = -1;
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
