// A 20 MB download from nginx on loopback into a file: through HttpTransfer
// (the request queue, the file layer, "ZIP " bodies inflated on the way)
// against libcurl in process with one reused easy handle (its connection
// kept alive) writing the same file with fwrite, and for the framed body
// libcurl feeding zlib's raw inflate, whose output is checked against the
// frame's Adler-32 (zlib's adler32) as ours is. Both sides must write the
// same bytes.
// Prints ours / libcurl (lower is better for the project).

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <zlib.h>

#include "BenchMedians.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "FramedData.h"
#include "duvo/core/EventArgs.h"
#include "duvo/core/EventHandler.h"
#include "duvo/core/xError.h"
#include "duvo/io/xDecompress.h"
#include "duvo/io/xFile.h"
#include "duvo/io/xSock.h"
#include "duvo/io/xSockQ.h"
#include "game/startup/HttpTransfer.h"
#include "support/HttpPeers.h"
#include "support/Pump.h"

namespace {

// 20 x 1,048,576 = 20,971,520 bytes before packing. The framed runs report their throughput in
// this size too, not in the packed bytes that cross the connection.
constexpr size_t kFileSize = 20u << 20;

// The transfer's parent: notes the final status.
class Owner : public EventHandler {
 public:
  Owner() : EventHandler(nullptr) {}
  int ReceiveEvent(Msg& event) override {
    // Statuses below 2 leave final untouched, so the wait in transferDownload goes on; 2 is taken
    // there as success and anything higher as failure.
    if (event.GetCode() == ET_TransferStatus && EventArgs::TransferStatus(event) >= 2)
      final = EventArgs::TransferStatus(event);
    return 1;
  }
  int32_t final = -1;
};

// Members are destroyed in reverse order, so transfer goes before the owner whose raw pointer it
// was given.
struct Fixture {
  std::unique_ptr<httppeers::Nginx> nginx;
  std::unique_ptr<IoTestFolder> out;
  std::string data;
  std::unique_ptr<Owner> owner;
  std::unique_ptr<HttpTransfer> transfer;
  CURL* curl = nullptr;
};

// Built once, on the first call, and shared by all four benchmarks. They fetch it before their
// timed loops, so the setup is not timed. The owner lives on the heap, so the pointer held by the
// transfer stays good when the Fixture is returned.
Fixture& fixture() {
  static Fixture f = [] {
    Fixture made;
    made.nginx = std::make_unique<httppeers::Nginx>("bench-transfer-nginx");
    made.out = std::make_unique<IoTestFolder>("bench-transfer-out");
    made.data = wordData(kFileSize);
    made.nginx->put("plain.bin", made.data);
    made.nginx->put("framed.bin", zipFrame(made.data, false, 6));
    plat::WSADATA wsa;
    xSockStartup(nullptr, 0x0101, &wsa, 12);
    xSockQStartup(16, "", 60000, -1);
    xFileStartup(100);
    xDecompressStartup();
    made.owner = std::make_unique<Owner>();
    made.transfer = std::make_unique<HttpTransfer>(made.owner.get());
    made.transfer->Init("ZNT/1.0");
    made.transfer->AddService("127.0.0.1", made.nginx->port());
    curl_global_init(CURL_GLOBAL_DEFAULT);
    made.curl = curl_easy_init();
    return made;
  }();
  return f;
}

// Compares length and content. Each iteration writes to the same path, so a call after the loop
// checks the last download, outside the timing.
bool sameAsData(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return got == fixture().data;
}

void transferDownload(benchmark::State& state, const char* remote) {
  Fixture& f = fixture();
  if (!f.nginx->ready()) {
    state.SkipWithError("nginx did not start");
    return;
  }
  const std::string target = f.out->file("ours.bin");
  for (auto _ : state) {
    // Must come before the request: a 2 left from the previous iteration would end the wait at
    // once.
    f.owner->final = -1;
    f.transfer->GetToFile(xFileSpec(target.c_str()), remote, 70000);
    pump::until([&] { return f.owner->final >= 0; }, 120000, [&] { xGuard([&] { f.owner->execute(); }); });
    // Also catches a wait that gave up, since final is then still -1.
    if (f.owner->final != 2) state.SkipWithError("transfer failed");
  }
  if (!sameAsData(target)) state.SkipWithError("the file differs from the data");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}

// State of one download, kept between calls of curlWrite because libcurl hands over the body in
// pieces that may split the header or the deflate stream anywhere.
struct CurlSink {
  FILE* file = nullptr;
  bool framed = false;
  unsigned char header[16] = {};
  size_t headerLeft = 0;  // bytes of the 16-byte frame header still to come
  z_stream z{};
  uLong adler = adler32(0, nullptr, 0);
  std::vector<unsigned char> room = std::vector<unsigned char>(1 << 17);
  bool ended = false;
  bool broken = false;

  // The last four header bytes, highest first: 12 34 56 78 (hex) gives 0x12345678. Widening before
  // the shift keeps a high first byte out of an int's sign bit.
  uLong expectedAdler() const {
    const unsigned char* word = header + 12;
    return (uLong{word[0]} << 24) | (uLong{word[1]} << 16) | (uLong{word[2]} << 8) | word[3];
  }
};

// The unnamed size argument is always 1 in libcurl, so n is the byte count. Returning any other
// count makes libcurl abort, which is how a short fwrite of a plain body surfaces; inflate errors
// are left in broken for curlDownload to read.
size_t curlWrite(char* data, size_t, size_t n, void* user) {
  auto* sink = static_cast<CurlSink*>(user);
  if (!sink->framed) return fwrite(data, 1, n, sink->file);
  // With pieces of 10 and 100 bytes, the first fills header[0..9] and leaves 6 to come; the second
  // fills header[10..15] and passes 94 bytes to inflate.
  size_t skip = n < sink->headerLeft ? n : sink->headerLeft;
  std::memcpy(sink->header + 16 - sink->headerLeft, data, skip);
  sink->headerLeft -= skip;
  sink->z.next_in = reinterpret_cast<Bytef*>(data + skip);
  sink->z.avail_in = static_cast<uInt>(n - skip);
  // One piece can unpack to more than room holds, so each round empties room into the file and
  // reuses it.
  while (sink->z.avail_in > 0 && !sink->broken && !sink->ended) {
    sink->z.next_out = sink->room.data();
    sink->z.avail_out = static_cast<uInt>(sink->room.size());
    int rc = inflate(&sink->z, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) sink->broken = true;
    const size_t produced = sink->room.size() - sink->z.avail_out;
    sink->adler = adler32(sink->adler, sink->room.data(), static_cast<uInt>(produced));
    fwrite(sink->room.data(), 1, produced, sink->file);
    if (rc == Z_STREAM_END) sink->ended = true;
  }
  return n;
}

void curlDownload(benchmark::State& state, const char* remote, bool framed) {
  Fixture& f = fixture();
  if (!f.nginx->ready()) {
    state.SkipWithError("nginx did not start");
    return;
  }
  const std::string target = f.out->file("curl.bin");
  const std::string url = "http://127.0.0.1:" + std::to_string(f.nginx->port()) + "/" + remote;
  for (auto _ : state) {
    CurlSink sink;
    sink.file = std::fopen(target.c_str(), "wb");
    sink.framed = framed;
    sink.headerLeft = framed ? 16 : 0;
    // Negative window bits select raw deflate with a 32 KB window. Raw streams carry no checksum
    // for zlib to verify, hence the running adler in curlWrite.
    if (framed) inflateInit2(&sink.z, -15);
    // The options are set again each time because the sink is new, while the handle stays and
    // keeps its connection.
    curl_easy_setopt(f.curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(f.curl, CURLOPT_WRITEFUNCTION, curlWrite);
    curl_easy_setopt(f.curl, CURLOPT_WRITEDATA, &sink);
    CURLcode rc = curl_easy_perform(f.curl);
    if (framed) inflateEnd(&sink.z);
    std::fclose(sink.file);
    if (rc != CURLE_OK || sink.broken) state.SkipWithError("libcurl failed");
    // A body cut short inside the deflate stream can still end with CURLE_OK, so ended is checked
    // as well as the sum.
    if (framed && (!sink.ended || sink.adler != sink.expectedAdler())) state.SkipWithError("bad check value");
  }
  if (!sameAsData(target)) state.SkipWithError("the file differs from the data");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}

void BM_TransferPlain(benchmark::State& state) { transferDownload(state, "plain.bin"); }
void BM_CurlPlain(benchmark::State& state) { curlDownload(state, "plain.bin", false); }
void BM_TransferFramed(benchmark::State& state) { transferDownload(state, "framed.bin"); }
void BM_CurlFramed(benchmark::State& state) { curlDownload(state, "framed.bin", true); }

// Wall time is used because nginx and the waiting on sockets do not show in this thread's CPU
// time.
BENCHMARK(BM_TransferPlain)->Unit(benchmark::kMillisecond)->Iterations(8)->UseRealTime();
BENCHMARK(BM_CurlPlain)->Unit(benchmark::kMillisecond)->Iterations(8)->UseRealTime();
BENCHMARK(BM_TransferFramed)->Unit(benchmark::kMillisecond)->Iterations(8)->UseRealTime();
BENCHMARK(BM_CurlFramed)->Unit(benchmark::kMillisecond)->Iterations(8)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // The ratio compares times, so the throughput goal is inverted: 1 / 0.9 lets ours take about
  // 1.11 times as long as libcurl.
  constexpr double kGoal = 1 / 0.9;  // at least 0.9x libcurl's throughput
  return zevbench::runWithRatios(argc, argv,
                                 {{"transfer plain / libcurl", "BM_TransferPlain", "BM_CurlPlain", kGoal, 1, "libcurl"},
                                  {"transfer framed / libcurl + zlib", "BM_TransferFramed", "BM_CurlFramed", kGoal, 1,
                                   "libcurl + zlib"}},
                                 true);  // interleaved: a load that comes and goes slows both sides alike
}
