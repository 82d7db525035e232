// The web fetcher's cost over a plain client: HTTPRequest (worker thread,
// waits sliced to watch the stop event, head read line by line) against a
// blocking socket that sends the same GET and reads to close, both fetching
// the same file from one nginx on loopback. Prints the ratios.
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>

#include "BenchMedians.h"
#include "LoopbackNginx.h"
#include "html/HTTPRequest.h"
#include "html/HTTPRequestMgr.h"

namespace {

// One nginx for the whole run, serving a 1 MB and an 8 MB file.
zevbench::LoopbackNginx& Nginx() {
  static zevbench::LoopbackNginx nginx("bench-html-net");
  static const bool filled = [] {
    for (int mb : {1, 8})
      std::ofstream(nginx.Folder() + "/www/" + std::to_string(mb) + ".bin") << std::string(mb << 20, 'z');
    return true;
  }();
  (void)filled;
  return nginx;
}

void BM_HTTPRequest(benchmark::State& state) {
  if (!Nginx().Ready()) return state.SkipWithError("nginx not running");
  html::HTTPRequestMgr manager("");  // no cache folder: every fetch goes to the server
  const std::string host = Nginx().Host();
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
  const std::string host = Nginx().Host();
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
