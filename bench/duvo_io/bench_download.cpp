// A 50 MB download from nginx on loopback through the request queue into a
// file (the file layer writes each piece), plain and "ZIP "-framed (each
// piece inflated with 100000 bytes of room, drained, then written), against
// curl fetching the plain file into a file. Prints ours / curl (lower is
// better for the project).

#include <benchmark/benchmark.h>
#include <zlib.h>

#include "RatioMain.h"

#include <memory>
#include <string>
#include <vector>

#include "duvo/core/xError.h"
#include "duvo/io/xDecompress.h"
#include "duvo/io/xFile.h"
#include "duvo/io/xSock.h"
#include "duvo/io/xSockQ.h"
#include "support/HttpPeers.h"
#include "support/Pump.h"

namespace {

constexpr size_t kFileSize = 50u << 20;

struct Fixture {
  std::unique_ptr<httppeers::Nginx> nginx;
  std::unique_ptr<IoTestFolder> out;
  short queue = 0;
};

// Words in a pseudo-random order: text that compresses about as a game's
// resource files do.
std::string makeData() {
  static const char* words[] = {"word ", "game ", "score ", "round ", "player ", "letter ", "bonus ", "time "};
  std::string data;
  data.reserve(kFileSize);
  uint32_t seed = 12345;
  while (data.size() < kFileSize) {
    seed = seed * 1103515245u + 12345u;
    data += words[(seed >> 16) % 8];
    if ((seed >> 8) % 13 == 0) data += std::to_string(seed % 1000) + "\r\n";
  }
  data.resize(kFileSize);
  return data;
}

std::string frame(const std::string& data) {
  z_stream z{};
  deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  std::string packed(deflateBound(&z, data.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(packed.data());
  z.avail_out = static_cast<uInt>(packed.size());
  deflate(&z, Z_FINISH);
  packed.resize(z.total_out);
  deflateEnd(&z);
  uint32_t adler = static_cast<uint32_t>(adler32(1, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
  std::string header = "ZIP ";
  for (uint32_t word : {static_cast<uint32_t>(data.size()), 0u, adler})
    for (int shift = 24; shift >= 0; shift -= 8) header += static_cast<char>((word >> shift) & 0xFF);
  return header + packed;
}

Fixture& fixture() {
  static Fixture f = [] {
    Fixture made;
    made.nginx = std::make_unique<httppeers::Nginx>("bench-nginx");
    made.out = std::make_unique<IoTestFolder>("bench-out");
    std::string data = makeData();
    made.nginx->put("plain.bin", data);
    made.nginx->put("framed.zip", frame(data));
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

void BM_CurlDownload(benchmark::State& state) {
  Fixture& f = fixture();
  std::string url = "http://127.0.0.1:" + std::to_string(f.nginx->port()) + "/plain.bin";
  for (auto _ : state) {
    if (!runTool({"curl", "-s", "-o", f.out->file("curl.out"), url})) state.SkipWithError("curl failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}

BENCHMARK(BM_QueueDownloadPlain)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_QueueDownloadFramed)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_CurlDownload)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return zevbench::runWithRatios(argc, argv,
                                 {{"queue plain / curl", "BM_QueueDownloadPlain", "BM_CurlDownload"},
                                  {"queue framed / curl", "BM_QueueDownloadFramed", "BM_CurlDownload"}});
}
