// Expanding a 24 MB SZDD file: the shell's LzExpander reading the file and
// writing the expanded bytes to /dev/null, against msexpand (the tool that
// comes with mscompress) reading the same file on its standard input and
// writing to /dev/null. Both include opening the file; msexpand's process
// start is a few milliseconds of a run of several hundred.
#include <unistd.h>

#include <cstdlib>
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

BENCHMARK(BM_LzExpander)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Msexpand)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return zevbench::runWithRatios(argc, argv, {{"SZDD expansion of 24 MB, LzExpander / msexpand", "BM_LzExpander",
                                               "BM_Msexpand"}});
}
