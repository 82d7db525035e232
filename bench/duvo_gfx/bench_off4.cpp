// Decoding a 320 x 240 'off4' part straight into canvas rows, against zlib
// inflating the same pixels (deflated at level 6, raw) into a buffer. Both
// give the same pixels (checked once). Prints ours / zlib (a report).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <vector>

#include "BenchCanvas.h"
#include "BenchMedians.h"
#include "duvo/gfx/SpriteImage.h"
#include "duvo/media/xResource.h"
#include "off4_writer.h"

namespace {

constexpr int kW = 320, kH = 240;

off4tool::Image artwork() {
  off4tool::Image img;
  img.width = kW;
  img.height = kH;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const int dx = x - kW / 2, dy = y - kH / 2;
      // An ellipse about the centre, cut off by the picture's sides: the middle row is inside over
      // its whole width (160 * 160 / 4 = 6400 < 12100), while rows with |dy| of 110 or more are
      // all 0.
      const bool inside = dx * dx / 4 + dy * dy < 110 * 110;
      // Inside, the index stays within 20 to 59, so 0 occurs only outside: at x = 160, y = 120 it
      // is 20 + (26 ^ 24) % 40 = 22.
      img.pixels.push_back(inside ? static_cast<uint8_t>(20 + ((x / 6) ^ (y / 5)) % 40) : 0);
    }
  return img;
}

struct Data {
  // Declared first, so it is ready when the constructor body encodes it both ways.
  off4tool::Image image = artwork();
  std::vector<uint8_t> deflated;
  size_t off4Bytes = 0;
  SpriteImage sprite;
  Data() {
    off4tool::Sprite s;
    off4tool::Frame f;
    f.right = kW;
    f.bottom = kH;
    f.parts.push_back({0x0100, 0, 0, kW, kH, 1});
    s.frames.push_back(f);
    s.parts.push_back(image);
    const std::vector<uint8_t> bytes = off4tool::buildOff4(s);
    off4Bytes = bytes.size();
    // The encoded bytes are local to this constructor, so the sprite gets a copy in a resource
    // block.
    void* block = xNewResource(static_cast<uint32_t>(bytes.size()));
    std::memcpy(block, bytes.data(), bytes.size());
    sprite.Adopt(block, nullptr);
    z_stream z{};
    // Negative window bits leave out the zlib header and checksum; the inflating side must pass
    // -15 too.
    deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // Room for the worst case lets a single Z_FINISH call write the whole stream; the buffer is
    // cut to the real length afterwards.
    deflated.resize(deflateBound(&z, image.pixels.size()));
    z.next_in = image.pixels.data();
    z.avail_in = static_cast<uInt>(image.pixels.size());
    z.next_out = deflated.data();
    z.avail_out = static_cast<uInt>(deflated.size());
    deflate(&z, Z_FINISH);
    deflated.resize(z.total_out);
    deflateEnd(&z);
  }
};

// Built on the first call, which main makes before the benchmarks run, so encoding is not timed.
Data& data() {
  static Data d;
  return d;
}

void inflateInto(std::vector<uint8_t>& out, z_stream& z) {
  // Rewinds a stream already set up by inflateInit2 and keeps its allocations, so the timed loop
  // pays for decoding rather than setup.
  inflateReset(&z);
  z.next_in = data().deflated.data();
  z.avail_in = static_cast<uInt>(data().deflated.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  inflate(&z, Z_FINISH);
}

void BM_Off4Decode(benchmark::State& state) {
  auto canvas = gfxbench::canvas(kW, kH);
  const xRect at(0, 0, kW, kH);
  for (auto _ : state) {
    data().sprite.Draw(canvas.get(), &at, 1, 0, 0);
    benchmark::DoNotOptimize(canvas->Row(0));
  }
  state.SetBytesProcessed(state.iterations() * kW * kH);
}

void BM_ZlibInflate(benchmark::State& state) {
  std::vector<uint8_t> out(static_cast<size_t>(kW) * kH);
  z_stream z{};
  inflateInit2(&z, -15);
  for (auto _ : state) {
    inflateInto(out, z);
    benchmark::DoNotOptimize(out.data());
  }
  inflateEnd(&z);
  // Counts pixels produced, not compressed bytes read, so both rates compare directly.
  state.SetBytesProcessed(state.iterations() * kW * kH);
}

BENCHMARK(BM_Off4Decode);
BENCHMARK(BM_ZlibInflate);

}  // namespace

int main(int argc, char** argv) {
  auto canvas = gfxbench::canvas(kW, kH);
  const xRect at(0, 0, kW, kH);
  data().sprite.Draw(canvas.get(), &at, 1, 0, 0);
  std::vector<uint8_t> out(static_cast<size_t>(kW) * kH);
  z_stream z{};
  inflateInit2(&z, -15);
  inflateInto(out, z);
  inflateEnd(&z);
  // Whole rows are compared, so the canvas must also hold 0 where the artwork does.
  for (int y = 0; y < kH; ++y)
    if (std::memcmp(canvas->Row(y), out.data() + y * kW, kW) != 0) {
      std::fprintf(stderr, "bench_duvo_gfx_off4: the decoded pixels differ\n");
      return 1;
    }
  std::printf("sizes: off4 resource %zu bytes, deflate %zu bytes, pixels %d\n", data().off4Bytes,
              data().deflated.size(), kW * kH);
  return zevbench::runWithRatios(argc, argv, {{"off4 decode / zlib inflate", "BM_Off4Decode", "BM_ZlibInflate"}});
}
