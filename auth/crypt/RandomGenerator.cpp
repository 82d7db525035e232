#include "crypt/RandomGenerator.h"

#include <sys/random.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace ZEVCryptMini {

namespace {

std::atomic<uint32_t> seedCounter{0};
std::atomic<RandomGenerator::SeedObserver> seedObserver{nullptr};

// Fills out from the kernel's random source; a generator without real
// entropy would hand out guessable keys, so failure stops the process.
void systemRandom(uint8_t* out, std::size_t n) {
  std::size_t done = 0;
  while (done < n) {
    const ssize_t got = getrandom(out + done, n - done, 0);
    if (got > 0) {
      done += std::size_t(got);
    } else if (got < 0 && errno != EINTR) {
      break;
    }
  }
  if (done == n) return;
  const int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  while (fd >= 0 && done < n) {
    const ssize_t got = ::read(fd, out + done, n - done);
    if (got > 0) {
      done += std::size_t(got);
    } else if (got == 0 || errno != EINTR) {
      break;
    }
  }
  if (fd >= 0) ::close(fd);
  if (done != n) std::abort();
}

}  // namespace

void RandomGenerator::SetSeedObserver(SeedObserver observer) { seedObserver.store(observer); }

RandomGenerator::RandomGenerator() {
  // Seeded from the kernel instead of free disk space, tick count and file
  // time, which an observer of the machine can guess. The counter still
  // keeps generators made at the same instant apart.
  uint8_t material[40];
  systemRandom(material, 32);
  if (const SeedObserver observer = seedObserver.load()) observer({material, 32});
  const uint64_t c = seedCounter.fetch_add(1) + 1;
  for (int i = 0; i < 8; ++i) material[32 + i] = uint8_t(c >> (8 * i));
  Reseed(material);
  secureWipe(material, sizeof material);
}

RandomGenerator::RandomGenerator(std::span<const uint8_t> seedMaterial) { Reseed(seedMaterial); }

void RandomGenerator::Reseed(std::span<const uint8_t> bytes) {
  if (!seed_.empty()) digest_.Update(seed_.data(), seed_.size());
  digest_.Update(bytes.data(), bytes.size());
  MD5Digest::Digest d = digest_.Final();
  seed_.assign(d.begin(), d.end());
  secureWipe(d.data(), d.size());
}

void RandomGenerator::NextBytes(uint8_t* out, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (block_.empty() || position_ >= block_.size()) {
      digest_.Update(seed_.data(), seed_.size());
      uint8_t count[8];
      for (int b = 0; b < 8; ++b) count[b] = uint8_t(counter_ >> (8 * b));
      digest_.Update(count, 8);
      ++counter_;
      MD5Digest::Digest d = digest_.Final();
      block_.assign(d.begin(), d.end());
      secureWipe(d.data(), d.size());
      position_ = 0;
    }
    out[i] = block_[position_++];
  }
}

}  // namespace ZEVCryptMini
