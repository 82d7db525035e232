// Fetching 50 files of 100 KB from one nginx on loopback: the shell's
// download manager (SimulDownloads 3, each file installed into the shell
// folder by the expansion thread: hashed with SHA-256, written to a
// temporary file, flushed to the disk and renamed into place) against two
// peers with three parallel transfers:
// - libcurl's multi interface doing the same work per file (SHA-256 with
//   OpenSSL while the bytes arrive, fsync, rename), the fair peer, whose
//   ratio carries the goal (at most 1.0);
// - the curl program writing the files plainly, for reference.
// The download manager paces its passes and opens a new connection per
// file, as the shell's downloads do; curl reuses its connections.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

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

// One transfer of the fair peer: its temporary file and running digest.
struct PeerFile {
  std::string temp, final;
  int fd = -1;
  EVP_MD_CTX* digest = nullptr;
  bool broken = false;
};

size_t WritePeerFile(char* data, size_t size, size_t count, void* user) {
  auto* file = static_cast<PeerFile*>(user);
  const size_t bytes = size * count;
  if (::write(file->fd, data, bytes) != static_cast<ssize_t>(bytes)) file->broken = true;
  EVP_DigestUpdate(file->digest, data, bytes);
  return bytes;
}

// Three transfers at a time; each file hashed, flushed and renamed into place.
bool FetchAsTheShellInstalls(const std::string& folder) {
  CURLM* multi = curl_multi_init();
  curl_multi_setopt(multi, CURLMOPT_MAX_TOTAL_CONNECTIONS, 3L);
  std::vector<PeerFile> files(kFiles);
  for (int i = 0; i < kFiles; ++i) {
    PeerFile& f = files[i];
    f.final = folder + "/file" + std::to_string(i) + ".bin";
    f.temp = folder + "/.file" + std::to_string(i) + ".bin.part";
    f.fd = ::open(f.temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    f.digest = EVP_MD_CTX_new();
    EVP_DigestInit_ex(f.digest, EVP_sha256(), nullptr);
    CURL* easy = curl_easy_init();
    const std::string url = "http://" + TheServer().Host() + "/zev/file" + std::to_string(i) + ".bi_";
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, WritePeerFile);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &f);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &f);
    curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
    curl_multi_add_handle(multi, easy);
  }
  bool ok = true;
  int running = 0;
  do {
    curl_multi_perform(multi, &running);
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
      if (message->msg != CURLMSG_DONE) continue;
      PeerFile* f = nullptr;
      curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&f));
      unsigned char sum[EVP_MAX_MD_SIZE];
      unsigned int length = 0;
      EVP_DigestFinal_ex(f->digest, sum, &length);
      benchmark::DoNotOptimize(sum[0]);
      const bool done = message->data.result == CURLE_OK && !f->broken && ::fsync(f->fd) == 0 &&
                        ::close(f->fd) == 0 && ::rename(f->temp.c_str(), f->final.c_str()) == 0;
      f->fd = -1;
      ok = ok && done;
      curl_multi_remove_handle(multi, message->easy_handle);
      curl_easy_cleanup(message->easy_handle);
    }
    if (running > 0) curl_multi_poll(multi, nullptr, 0, 100, nullptr);
  } while (running > 0);
  for (PeerFile& f : files) {
    if (f.fd >= 0) ::close(f.fd);
    EVP_MD_CTX_free(f.digest);
  }
  curl_multi_cleanup(multi);
  return ok;
}

void BM_CurlInstalling(benchmark::State& state) {
  if (!TheServer().Ready()) return state.SkipWithError("nginx is missing");
  for (auto _ : state) {
    state.PauseTiming();
    const std::string folder = TheServer().Fresh("peer");
    state.ResumeTiming();
    if (!FetchAsTheShellInstalls(folder)) return state.SkipWithError("libcurl failed");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kFiles * int64_t(kFileSize));
}

BENCHMARK(BM_DownloadManager)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_CurlInstalling)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_CurlParallel)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

}  // namespace

int main(int argc, char** argv) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  const int status = zevbench::runWithRatios(
      argc, argv,
      {{"50 files of 100 KB, download manager / libcurl that also hashes, fsyncs and renames", "BM_DownloadManager",
        "BM_CurlInstalling", 1.0, 1, "libcurl installing"},
       {"50 files of 100 KB, download manager / curl --parallel-max 3 writing plainly", "BM_DownloadManager",
        "BM_CurlParallel", zevbench::kNoGoal, 1, "curl"}},
      true);  // interleaved: the disk's load comes and goes for all sides alike
  curl_global_cleanup();
  return status;
}
