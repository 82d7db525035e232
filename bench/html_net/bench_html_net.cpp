// The web fetcher's cost over a plain client: HTTPRequest (worker thread,
// waits sliced to watch the stop event, head read line by line) against a
// blocking socket that sends the same GET and reads to close, both fetching
// the same file from one nginx on loopback. Prints the ratios.
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>

#include "BenchMedians.h"
#include "html/HTTPRequest.h"
#include "html/HTTPRequestMgr.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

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

// One nginx for the whole run, in a folder of its own, stopped by its pid at exit.
class BenchNginx {
 public:
  BenchNginx() {
    char pattern[] = "/tmp/bench-html-net-XXXXXX";
    if (!::mkdtemp(pattern)) return;
    folder_ = pattern;
    fs::create_directories(folder_ + "/www");
    for (int mb : {1, 8}) std::ofstream(folder_ + "/www/" + std::to_string(mb) + ".bin") << std::string(mb << 20, 'z');
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t length = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
    ::close(fd);
    port_ = ntohs(a.sin_port);
    std::string conf = folder_ + "/nginx.conf";
    std::ofstream(conf) << "daemon off;\nmaster_process off;\npid " << folder_ << "/nginx.pid;\nerror_log " << folder_
                        << "/error.log;\nevents { worker_connections 64; }\nhttp {\n access_log off;\n"
                        << " client_body_temp_path " << folder_ << "/b;\n proxy_temp_path " << folder_ << "/p;\n"
                        << " fastcgi_temp_path " << folder_ << "/f;\n uwsgi_temp_path " << folder_ << "/u;\n"
                        << " scgi_temp_path " << folder_ << "/s;\n server { listen 127.0.0.1:" << port_ << "; root "
                        << folder_ << "/www; }\n}\n";
    std::vector<std::string> argv = {"/usr/sbin/nginx", "-p", folder_, "-c", conf, "-e", folder_ + "/error.log"};
    std::vector<char*> args;
    for (auto& s : argv) args.push_back(s.data());
    args.push_back(nullptr);
    if (posix_spawn(&pid_, args[0], nullptr, nullptr, args.data(), environ) != 0) pid_ = -1;
    for (int i = 0; i < 500 && pid_ > 0 && !Accepts(port_); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ~BenchNginx() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    if (!folder_.empty()) fs::remove_all(folder_);
  }
  bool Ready() const { return pid_ > 0 && Accepts(port_); }
  int Port() const { return port_; }

 private:
  std::string folder_;
  int port_ = 0;
  pid_t pid_ = -1;
};

BenchNginx& Nginx() {
  static BenchNginx nginx;
  return nginx;
}

void BM_HTTPRequest(benchmark::State& state) {
  if (!Nginx().Ready()) return state.SkipWithError("nginx not running");
  html::HTTPRequestMgr manager("");  // no cache folder: every fetch goes to the server
  std::string host = "127.0.0.1:" + std::to_string(Nginx().Port());
  std::string path = "/" + std::to_string(state.range(0)) + ".bin";
  for (auto _ : state) {
    html::HTTPRequest* request = manager.CreateRequest(host, path, true);
    while (!request->Finished()) request->JoinWorker(1);
    if (request->GetState() != html::HTTPRequest::kDone) state.SkipWithError(request->ErrorText().c_str());
    benchmark::DoNotOptimize(request->Data());
    manager.ReleaseRequest(request);
  }
  state.SetBytesProcessed(state.iterations() * (state.range(0) << 20));
}

void BM_PlainSocket(benchmark::State& state) {
  if (!Nginx().Ready()) return state.SkipWithError("nginx not running");
  std::string host = "127.0.0.1:" + std::to_string(Nginx().Port());
  std::string request = "GET /" + std::to_string(state.range(0)) + ".bin HTTP/1.0\r\nAccept: */*\r\nUser-Agent: ZEVplay;\r\nHost: " +
                        host + "\r\nConnection: close\r\n\r\n";
  std::vector<char> body;
  for (auto _ : state) {
    // The same work on a thread of its own, as the fetcher does it.
    std::thread worker([&] {
      int fd = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_port = htons(static_cast<uint16_t>(Nginx().Port()));
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
      ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
      body.clear();
      char block[65536];
      for (ssize_t n; (n = ::recv(fd, block, sizeof block, 0)) > 0;) body.insert(body.end(), block, block + n);
      ::close(fd);
    });
    worker.join();
    benchmark::DoNotOptimize(body.data());
  }
  state.SetBytesProcessed(state.iterations() * (state.range(0) << 20));
}

BENCHMARK(BM_HTTPRequest)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainSocket)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return zevbench::runWithRatios(argc, argv, {
      {"HTTPRequest / plain blocking socket, 1 MB from nginx", "BM_HTTPRequest/1/real_time", "BM_PlainSocket/1/real_time"},
      {"HTTPRequest / plain blocking socket, 8 MB from nginx", "BM_HTTPRequest/8/real_time", "BM_PlainSocket/8/real_time"},
  });
}
