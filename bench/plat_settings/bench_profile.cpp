// Reading a settings file of 40 sections with 25 keys each: plat's
// private-profile calls against INIReader on the same file. Two kinds of work:
// the first read of a file (read and parse it, fetch one value), and reading
// every key of it, both ways alike: once from a fresh read of the file (plat's
// cache flushed, a new INIReader), and once from what each already holds
// (plat's cache, which checks the file's stamp on each call; one INIReader
// made before the timed loop).

#include <INIReader.h>
#include <benchmark/benchmark.h>

#include "BenchMedians.h"
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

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

}  // namespace

int main(int argc, char** argv) {
  return zevbench::runWithRatios(argc, argv, {
      {"plat / INIReader, first read of a 1000-key file", "BM_FirstRead_Plat", "BM_FirstRead_INIReader", zevbench::kNoGoal, 1,
       "INIReader"},
      {"plat / INIReader, all 1000 keys from a fresh read", "BM_EveryKeyFresh_Plat", "BM_EveryKeyFresh_INIReader",
       zevbench::kNoGoal, 1, "INIReader"},
      {"plat / INIReader, all 1000 keys from what each holds", "BM_EveryKeyHeld_Plat", "BM_EveryKeyHeld_INIReader",
       zevbench::kNoGoal, 1, "INIReader"},
  }, true);
}
