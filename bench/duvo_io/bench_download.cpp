// A 50 MB download from nginx on loopback through the request queue into a
// file (the file layer writes each piece), plain and "ZIP "-framed (each
// piece inflated with 100000 bytes of room, drained, then written), against
// libcurl in this process doing the same: one easy handle reused for every
// download (so it keeps its connection, as a queue's service does), each
// download written to a file as the curl tool does, the framed one inflated
// with zlib on the way. After the runs every output file is compared with the
// data nginx served. Prints ours / curl in time (lower is better for the
// project); the goal is at least 0.9x curl's throughput. libcurl keeps its
// own receive buffer: the curl tool's 100 KB and 512 KB were no faster here.

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <zlib.h>

#include "BenchMedians.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "duvo/core/xError.h"
#include "duvo/io/xDecompress.h"
#include "duvo/io/xFile.h"
#include "duvo/io/xSock.h"
#include "duvo/io/xSockQ.h"
#include "FramedData.h"
#include "support/HttpPeers.h"
#include "support/Pump.h"

namespace {

constexpr size_t kFileSize = 50u << 20;
constexpr int kDownloadsPerRun = 3;

struct Fixture {
  std::unique_ptr<httppeers::Nginx> nginx;
  std::unique_ptr<IoTestFolder> out;
  std::string data;
  short queue = 0;
};

Fixture& fixture() {
  static Fixture f = [] {
    Fixture made;
    made.nginx = std::make_unique<httppeers::Nginx>("bench-nginx");
    made.out = std::make_unique<IoTestFolder>("bench-out");
    made.data = wordData(kFileSize, 12345);
    made.nginx->put("plain.bin", made.data);
    made.nginx->put("framed.zip", zipFrame(made.data, false, 6));
    plat::WSADATA wsa;
    xSockStartup(nullptr, 0x0101, &wsa, 12);
    xSockQStartup(16, "", 60000, -1);
    xFileStartup(100);
    xDecompressStartup();
    made.queue = xSockQCreate(100, 16);
    xSockQServiceAdd(made.queue, ("127.0.0.1:" + std::to_string(made.nginx->port())).c_str(), "Zantor");
    return made;
  }();
  return f;
}

struct Download {
  unsigned short file = 0;
  int16_t stream = 0;
  std::vector<char> room = std::vector<char>(100000);
  bool finished = false;
  bool failed = false;
  uint64_t written = 0;
};

void writeOut(Download* d, const char* data, uint32_t length) {
  xFileWrite(d->file, data, length);
  d->written += length;
}

long onEvent(int32_t, int16_t event, void* user, xSockQStatus* status, const char* data, int32_t length) {
  auto* d = static_cast<Download*>(user);
  if (event == kSockQEventData && length > 0) {
    if (!d->stream) {
      writeOut(d, data, static_cast<uint32_t>(length));
      return 0;
    }
    uint32_t out = static_cast<uint32_t>(d->room.size());
    xDecompressRun(d->stream, d->room.data(), &out, data, static_cast<uint32_t>(length));
    writeOut(d, d->room.data(), out);
    for (;;) {
      out = static_cast<uint32_t>(d->room.size());
      if (!xDecompressDrain(d->stream, d->room.data(), &out)) break;
      writeOut(d, d->room.data(), out);
    }
  }
  if (event == kSockQEventDone) d->finished = true;
  if (event == kSockQEventFailed && status->state == kSockQFinished) d->failed = d->finished = true;
  return 0;
}

void download(benchmark::State& state, const char* path, bool framed) {
  Fixture& f = fixture();
  if (!f.nginx->ready()) {
    state.SkipWithError("nginx did not start");
    return;
  }
  for (auto _ : state) {
    Download d;
    xFileSpec spec(f.out->file(framed ? "framed.out" : "plain.out").c_str());
    d.file = xFileOpen(spec, 5);
    if (framed) d.stream = xDecompressOpen();
    int32_t r = xSockQHTTPGet(f.queue, path, "", nullptr, onEvent, &d);
    pump::until([&] { return d.finished; }, 120000, [] { xGuard([] { xSockQIdle(0); }); });
    xSockQRelease(r);
    if (framed && !xDecompressClose(d.stream, 0)) state.SkipWithError("bad check value");
    unsigned short volatile h = d.file;
    xFileClose(h);
    if (d.failed || d.written != kFileSize) state.SkipWithError("download incomplete");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}

void BM_QueueDownloadPlain(benchmark::State& state) { download(state, "plain.bin", false); }
void BM_QueueDownloadFramed(benchmark::State& state) { download(state, "framed.zip", true); }

// The peer's side of one download: a file written as the curl tool writes
// (stdio), and for the framed file a raw inflater past the 16-byte header
// whose output is checked against the header's Adler-32, as ours is.
struct CurlSink {
  FILE* file = nullptr;
  bool framed = false;
  z_stream z{};
  unsigned char header[16] = {};
  size_t headerLeft = 16;
  uLong adler = adler32(0, nullptr, 0);
  std::vector<unsigned char> room = std::vector<unsigned char>(1 << 18);
  uint64_t written = 0;
  bool bad = false;
};

size_t curlWrite(char* data, size_t, size_t length, void* user) {
  auto* sink = static_cast<CurlSink*>(user);
  if (!sink->framed) {
    sink->written += std::fwrite(data, 1, length, sink->file);
    return length;
  }
  size_t skip = std::min(sink->headerLeft, length);
  std::memcpy(sink->header + 16 - sink->headerLeft, data, skip);
  sink->headerLeft -= skip;
  sink->z.next_in = reinterpret_cast<Bytef*>(data + skip);
  sink->z.avail_in = static_cast<uInt>(length - skip);
  while (sink->z.avail_in > 0) {
    sink->z.next_out = sink->room.data();
    sink->z.avail_out = static_cast<uInt>(sink->room.size());
    int rc = inflate(&sink->z, Z_NO_FLUSH);
    size_t produced = sink->room.size() - sink->z.avail_out;
    sink->adler = adler32(sink->adler, sink->room.data(), static_cast<uInt>(produced));
    sink->written += std::fwrite(sink->room.data(), 1, produced, sink->file);
    if (rc == Z_STREAM_END) break;
    if (rc != Z_OK) {
      sink->bad = true;
      break;
    }
  }
  return length;
}

CURL* curlHandle() {
  static CURL* handle = [] {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    return curl_easy_init();
  }();
  return handle;
}

void curlDownload(benchmark::State& state, const char* path, bool framed) {
  Fixture& f = fixture();
  if (!f.nginx->ready()) {
    state.SkipWithError("nginx did not start");
    return;
  }
  CURL* curl = curlHandle();
  std::string url = "http://127.0.0.1:" + std::to_string(f.nginx->port()) + "/" + path;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, curlWrite);
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
  for (auto _ : state) {
    CurlSink sink;
    sink.framed = framed;
    sink.file = std::fopen(f.out->file(framed ? "curl-framed.out" : "curl-plain.out").c_str(), "wb");
    if (framed) inflateInit2(&sink.z, -15);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    CURLcode rc = curl_easy_perform(curl);
    if (framed) {
      inflateEnd(&sink.z);
      const unsigned char* word = sink.header + 12;
      const uLong expected = (uLong{word[0]} << 24) | (uLong{word[1]} << 16) | (uLong{word[2]} << 8) | word[3];
      if (sink.adler != expected) state.SkipWithError("bad check value");
    }
    std::fclose(sink.file);
    if (rc != CURLE_OK || sink.bad || sink.written != kFileSize) state.SkipWithError("curl download incomplete");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}

void BM_CurlDownloadPlain(benchmark::State& state) { curlDownload(state, "plain.bin", false); }
void BM_CurlDownloadFramed(benchmark::State& state) { curlDownload(state, "framed.zip", true); }

void repeated(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->Iterations(kDownloadsPerRun)->Repetitions(zevbench::kRepetitions)->UseRealTime();
}
BENCHMARK(BM_QueueDownloadPlain)->Apply(repeated);
BENCHMARK(BM_QueueDownloadFramed)->Apply(repeated);
BENCHMARK(BM_CurlDownloadPlain)->Apply(repeated);
BENCHMARK(BM_CurlDownloadFramed)->Apply(repeated);

// Both sides must have written exactly the bytes nginx served.
bool outputsMatch() {
  Fixture& f = fixture();
  bool all = true;
  for (const char* name : {"plain.out", "framed.out", "curl-plain.out", "curl-framed.out"}) {
    std::ifstream in(f.out->file(name), std::ios::binary);
    if (!in) continue;  // that benchmark was filtered out
    std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const bool same = got == f.data;
    std::printf("%s: %zu bytes, %s the served data\n", name, got.size(), same ? "equal to" : "DIFFERENT from");
    all = all && same;
  }
  return all;
}

}  // namespace

int main(int argc, char** argv) {
  constexpr double kGoal = 1 / 0.9;  // time ratio of 0.9x curl's throughput
  int rc = zevbench::runWithRatios(argc, argv,
                                   {{"queue plain / libcurl plain", "BM_QueueDownloadPlain", "BM_CurlDownloadPlain", kGoal},
                                    {"queue framed / libcurl framed and inflated", "BM_QueueDownloadFramed",
                                     "BM_CurlDownloadFramed", kGoal}},
                                   true);
  return outputsMatch() ? rc : 1;
}
