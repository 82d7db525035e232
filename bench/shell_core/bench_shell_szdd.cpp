// Expanding a 24 MB SZDD file: the shell's LzExpander reading the file and
// writing the expanded bytes to /dev/null, against a plain LZSS expander
// written here as the peer (the whole file read at once, one tight loop over
// a 4096-byte window, the output written in 64 KB pieces), which carries the
// goal (at most 1.0). msexpand (the tool that comes with mscompress) reads
// and writes a byte a call, so it is shown for reference only. Every side
// includes opening the file.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchMedians.h"
#include "core/LzExpander.h"
#include "plat/fileio.h"

namespace {

namespace fs = std::filesystem;

// Text-like data with repeats near and far, compressed once by mscompress.
class Fixture {
 public:
  Fixture() {
    char pattern[] = "/tmp/bench-shell-szdd-XXXXXX";
    if (!::mkdtemp(pattern)) return;
    folder_ = pattern;
    std::mt19937 random(7);
    std::vector<std::string> words;
    for (int i = 0; i < 2000; ++i) {
      std::string word;
      for (int n = 3 + random() % 8; n > 0; --n) word += static_cast<char>('a' + random() % 26);
      words.push_back(word);
    }
    std::string text;
    text.reserve(24u << 20);
    while (text.size() < (24u << 20)) {
      text += words[random() % words.size()];
      text += random() % 11 == 0 ? '\n' : ' ';
      if (random() % 97 == 0) text += static_cast<char>(random());
    }
    size_ = text.size();
    std::ofstream(folder_ + "/data.bin", std::ios::binary) << text;
    const std::string command = "mscompress '" + folder_ + "/data.bin' >/dev/null 2>&1";
    if (std::system(command.c_str()) == 0 && fs::exists(folder_ + "/data.bin_")) compressed_ = folder_ + "/data.bin_";
  }
  ~Fixture() {
    if (!folder_.empty()) fs::remove_all(folder_);
  }
  const std::string& Compressed() const { return compressed_; }
  size_t Size() const { return size_; }

 private:
  std::string folder_, compressed_;
  size_t size_ = 0;
};

Fixture& Data() {
  static Fixture fixture;
  return fixture;
}

void BM_LzExpander(benchmark::State& state) {
  if (Data().Compressed().empty()) return state.SkipWithError("mscompress is missing");
  std::vector<char> buffer(65536);
  for (auto _ : state) {
    shell::LzExpander expander;
    plat::File out;
    if (expander.Open(Data().Compressed()) != 0 || out.open("/dev/null", plat::FileMode::readWrite) != 0)
      return state.SkipWithError("cannot open");
    size_t total = 0;
    for (int got; (got = expander.Read(buffer.data(), buffer.size())) > 0;) {
      out.write(buffer.data(), static_cast<size_t>(got));
      total += static_cast<size_t>(got);
    }
    if (total != Data().Size()) return state.SkipWithError("wrong size");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Data().Size()));
}

void BM_Msexpand(benchmark::State& state) {
  if (Data().Compressed().empty()) return state.SkipWithError("mscompress is missing");
  const std::string command = "msexpand < '" + Data().Compressed() + "' > /dev/null";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) return state.SkipWithError("msexpand failed");
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Data().Size()));
}

// The peer: SZDD's LZSS as plainly as it goes. After the 14-byte header, a
// flag byte announces eight items, low bit first: 1 a literal byte, 0 a pair
// of bytes naming a position in the 4096-byte window (low 8 bits, then the
// high 4 bits above the length) and a length of 3 to 18. The window starts
// filled with blanks, written from 4096 - 16.
size_t PlainLzssExpand(const std::string& path, int outFd) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  std::string in(static_cast<size_t>(::lseek(fd, 0, SEEK_END)), '\0');
  const bool read = ::pread(fd, in.data(), in.size(), 0) == static_cast<ssize_t>(in.size());
  ::close(fd);
  if (!read || in.size() < 14) return 0;
  const auto* p = reinterpret_cast<const uint8_t*>(in.data()) + 14;
  const auto* const end = reinterpret_cast<const uint8_t*>(in.data()) + in.size();
  uint8_t window[4096];
  std::memset(window, ' ', sizeof window);
  unsigned at = 4096 - 16;
  std::vector<uint8_t> out(65536 + 18);
  size_t used = 0, total = 0;
  while (p < end) {
    unsigned flags = *p++;
    for (int item = 0; item < 8 && p < end; ++item, flags >>= 1) {
      if (flags & 1) {
        const uint8_t c = *p++;
        window[at] = c;
        at = (at + 1) & 4095;
        out[used++] = c;
      } else {
        if (end - p < 2) break;
        unsigned from = p[0] | ((p[1] & 0xF0u) << 4);
        const unsigned length = (p[1] & 0x0Fu) + 3;
        p += 2;
        for (unsigned k = 0; k < length; ++k) {
          const uint8_t c = window[from];
          from = (from + 1) & 4095;
          window[at] = c;
          at = (at + 1) & 4095;
          out[used++] = c;
        }
      }
      if (used >= 65536) {
        if (::write(outFd, out.data(), used) < 0) return 0;
        total += used;
        used = 0;
      }
    }
  }
  if (used && ::write(outFd, out.data(), used) < 0) return 0;
  return total + used;
}

void BM_PlainLzss(benchmark::State& state) {
  if (Data().Compressed().empty()) return state.SkipWithError("mscompress is missing");
  for (auto _ : state) {
    const int out = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const size_t total = PlainLzssExpand(Data().Compressed(), out);
    ::close(out);
    if (total != Data().Size()) return state.SkipWithError("the plain expander made the wrong size");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Data().Size()));
}

BENCHMARK(BM_LzExpander)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainLzss)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Msexpand)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return zevbench::runWithRatios(
      argc, argv,
      {{"SZDD expansion of 24 MB, LzExpander / a plain LZSS expander", "BM_LzExpander", "BM_PlainLzss", 1.0, 1,
        "plain LZSS"},
       {"SZDD expansion of 24 MB, LzExpander / msexpand (a byte a call, for reference)", "BM_LzExpander",
        "BM_Msexpand", zevbench::kNoGoal, 1, "msexpand"}});
}
