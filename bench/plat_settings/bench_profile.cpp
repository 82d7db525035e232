// Reading a settings file of 40 sections with 25 keys each: plat's
// private-profile calls against INIReader on the same file. Two kinds of work:
// the first read of a file (read and parse it, fetch one value), and reading
// every key of it, both ways alike: once from a fresh read of the file (plat's
// cache flushed, a new INIReader), and once from what each already holds
// (plat's cache, which checks the file's stamp on each call; one INIReader
// made before the timed loop). And the peak memory of one read, and of one
// read and write, of a settings file of 10 MB, against the file's size
// (goal: at most three times the file), each measured in a child process of
// its own against a child that does nothing.

#include <INIReader.h>
#include <benchmark/benchmark.h>

#include "BenchMedians.h"
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "plat/profile.h"

namespace {

constexpr int kSections = 40;
constexpr int kKeys = 25;

struct Fixture {
  std::string folder;
  std::string file;
  std::vector<std::pair<std::string, std::string>> keys;  // section, key

  Fixture() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zev-bench-profile-XXXXXX").string();
    folder = mkdtemp(pattern.data());
    file = folder + "/Zant.ini";
    std::ofstream out(file, std::ios::binary);
    for (int s = 0; s < kSections; ++s) {
      const std::string section = "Settings for Player" + std::to_string(s);
      out << "[" << section << "]\r\n";
      for (int k = 0; k < kKeys; ++k) {
        const std::string key = "Key" + std::to_string(k);
        out << key << "=" << (s * 100 + k) << "\r\n";
        keys.emplace_back(section, key);
      }
    }
    out.close();
    // plat checks the bytes of a file changed in the last two seconds (a
    // change in the same clock tick keeps its stamp); measure the usual case
    // of a file older than that.
    sleep(3);
  }
  ~Fixture() { std::filesystem::remove_all(folder); }
};

Fixture& fixture() {
  static Fixture shared;
  return shared;
}

void BM_FirstRead_Plat(benchmark::State& state) {
  const Fixture& f = fixture();
  char buffer[255];
  for (auto _ : state) {
    plat::flushProfileCache();
    plat::getPrivateProfileString("Settings for Player39", "Key24", "", buffer, sizeof buffer, f.file.c_str());
    benchmark::DoNotOptimize(buffer);
  }
}
BENCHMARK(BM_FirstRead_Plat);

void BM_FirstRead_INIReader(benchmark::State& state) {
  const Fixture& f = fixture();
  for (auto _ : state) {
    INIReader reader(f.file);
    std::string value = reader.Get("Settings for Player39", "Key24", "");
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK(BM_FirstRead_INIReader);

// Every key from a fresh read: plat's cache is flushed, the peer parses anew.
void BM_EveryKeyFresh_Plat(benchmark::State& state) {
  const Fixture& f = fixture();
  char buffer[255];
  for (auto _ : state) {
    plat::flushProfileCache();
    for (const auto& [section, key] : f.keys) {
      plat::getPrivateProfileString(section.c_str(), key.c_str(), "", buffer, sizeof buffer, f.file.c_str());
      benchmark::DoNotOptimize(buffer);
    }
  }
}
BENCHMARK(BM_EveryKeyFresh_Plat);

void BM_EveryKeyFresh_INIReader(benchmark::State& state) {
  const Fixture& f = fixture();
  for (auto _ : state) {
    INIReader reader(f.file);
    for (const auto& [section, key] : f.keys) {
      std::string value = reader.Get(section, key, "");
      benchmark::DoNotOptimize(value);
    }
  }
}
BENCHMARK(BM_EveryKeyFresh_INIReader);

// Every key from what each side already holds (plat fills its cache in the
// first pass and checks the file's stamp on every call after it).
void BM_EveryKeyHeld_Plat(benchmark::State& state) {
  const Fixture& f = fixture();
  char buffer[255];
  for (auto _ : state) {
    for (const auto& [section, key] : f.keys) {
      plat::getPrivateProfileString(section.c_str(), key.c_str(), "", buffer, sizeof buffer, f.file.c_str());
      benchmark::DoNotOptimize(buffer);
    }
  }
}
BENCHMARK(BM_EveryKeyHeld_Plat);

void BM_EveryKeyHeld_INIReader(benchmark::State& state) {
  const Fixture& f = fixture();
  INIReader reader(f.file);
  for (auto _ : state) {
    for (const auto& [section, key] : f.keys) {
      std::string value = reader.Get(section, key, "");
      benchmark::DoNotOptimize(value);
    }
  }
}
BENCHMARK(BM_EveryKeyHeld_INIReader);

// The peak resident memory, in bytes, of a child that runs work.
long childPeakBytes(void (*work)(const std::string&), const std::string& file) {
  const pid_t child = fork();
  if (child == 0) {
    if (work) work(file);
    _exit(0);
  }
  int status = 0;
  struct rusage usage {};
  if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status)) return -1;
  return usage.ru_maxrss * 1024L;  // kilobytes
}

void readOneKey(const std::string& file) {
  char value[64];
  benchmark::DoNotOptimize(plat::getPrivateProfileString("Section 20", "Key 100", "", value, sizeof value, file.c_str()));
}

void readAndWriteOneKey(const std::string& file) {
  readOneKey(file);
  benchmark::DoNotOptimize(plat::writePrivateProfileString("Section 20", "Key 100", "changed", file.c_str()));
}

void printPeakMemory() {
  const Fixture& f = fixture();
  const std::string file = f.folder + "/Large.ini";
  {
    std::ofstream out(file, std::ios::binary);
    for (int section = 0; section < 40 && out.tellp() < (10 << 20); ++section) {
      out << "[Section " << section << "]\r\n";
      for (int key = 0; key < 3700; ++key)
        out << "Key " << key << "=a value of a settings file, long enough to look like one: " << section * key << "\r\n";
    }
  }
  const double size = double(std::filesystem::file_size(file));
  const long base = childPeakBytes(nullptr, file);
  const struct {
    const char* what;
    void (*work)(const std::string&);
  } cases[] = {{"read", readOneKey}, {"read and written", readAndWriteOneKey}};
  for (const auto& c : cases) {
    const long peak = childPeakBytes(c.work, file);
    if (base < 0 || peak < 0) {
      std::printf("ratio settings file of 10 MB, %s: not measured\n", c.what);
      continue;
    }
    const double ratio = double(std::max(0L, peak - base)) / size;
    std::printf("ratio settings file of %.1f MB, peak memory / file size, %s: %.2f (%.1f MB above a child that does "
                "nothing; goal at most 3, %s)\n",
                size / 1048576, c.what, ratio, double(peak - base) / 1048576, ratio > 3 ? "MISSED" : "met");
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Peak memory first, from a parent that has not yet run a benchmark.
  printPeakMemory();
  return zevbench::runWithRatios(argc, argv, {
      {"plat / INIReader, first read of a 1000-key file", "BM_FirstRead_Plat", "BM_FirstRead_INIReader", zevbench::kNoGoal, 1,
       "INIReader"},
      {"plat / INIReader, all 1000 keys from a fresh read", "BM_EveryKeyFresh_Plat", "BM_EveryKeyFresh_INIReader",
       zevbench::kNoGoal, 1, "INIReader"},
      {"plat / INIReader, all 1000 keys from what each holds", "BM_EveryKeyHeld_Plat", "BM_EveryKeyHeld_INIReader",
       zevbench::kNoGoal, 1, "INIReader"},
  }, true);
}
