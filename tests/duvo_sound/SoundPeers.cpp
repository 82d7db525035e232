/*
 * Runs command-line sound tools in a folder of this process and reads back the files they leave
 * there. File names are relative to that folder: run changes into it first, and pathOf gives the
 * same place to code in the process.
 */
#include "SoundPeers.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace soundtest {

const std::string& workFolder() {
  // Set up once; the process id in the path keeps test processes running side by side out of each
  // other's files.
  static const std::string folder = [] {
    const char* binary = std::getenv("ZEV_BINARY_DIR");
    std::string path = std::string(binary ? binary : "/tmp") + "/test-output/duvo_sound/" + std::to_string(getpid());
    std::filesystem::create_directories(path);
    return path;
  }();
  return folder;
}

bool run(const std::string& command) {
  const std::string line = "cd '" + workFolder() + "' && " + command + " >>peers.log 2>&1";
  return std::system(line.c_str()) == 0;
}

bool ensure(const std::string& name, const std::string& command) {
  if (std::filesystem::exists(pathOf(name))) return true;
  // Exit status 0 alone is not enough: the file must be there too.
  return run(command) && std::filesystem::exists(pathOf(name));
}

bool ensureMusicSource() {
  return ensure("source.wav", "sox -n -r 22050 -c 1 -b 16 source.wav synth 3 sine 100-6000 synth 3 sine mix 440 vol 0.9");
}

std::string pathOf(const std::string& name) { return workFolder() + "/" + name; }

soundpack::Bytes readBytes(const std::string& name) {
  soundpack::Bytes bytes;
  soundpack::readFile(pathOf(name), bytes);
  return bytes;
}

std::vector<int16_t> readWave(const std::string& name) { return soundpack::readWaveSamples(readBytes(name)); }

int maxDifference(const std::vector<int16_t>& a, const std::vector<int16_t>& b, size_t count) {
  int worst = 0;
  // The samples widen to int before subtracting, so 32767 - (-32768) gives 65535 without overflow.
  for (size_t i = 0; i < count && i < a.size() && i < b.size(); ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
  return worst;
}

double rms(const std::vector<int16_t>& samples) {
  double sum = 0;
  for (int16_t s : samples) sum += double(s) * s;
  return samples.empty() ? 0 : std::sqrt(sum / double(samples.size()));
}

}  // namespace soundtest
