#include "duvo/io/Adler32.h"

#include <atomic>

#include "plat/processor.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

constexpr uint32_t kModulus = 65521;  // the largest prime below 2^16

// The most bytes the byte-by-byte sums take between two reductions: with
// both sums below the modulus at the start, after n bytes of 255 the second
// is at most 255 n (n + 1) / 2 + (n + 1) (kModulus - 1), which stays below
// 2^32 up to n = 5552.
constexpr size_t kScalarRun = 5552;

uint32_t SumBytes(uint32_t adler, const uint8_t* p, size_t length) {
  uint32_t a = adler & 0xFFFF, b = adler >> 16;
  while (length > 0) {
    size_t run = length < kScalarRun ? length : kScalarRun;
    length -= run;
    for (; run >= 4; run -= 4, p += 4) {
      a += p[0];
      b += a;
      a += p[1];
      b += a;
      a += p[2];
      b += a;
      a += p[3];
      b += a;
    }
    for (; run > 0; --run) {
      a += *p++;
      b += a;
    }
    a %= kModulus;
    b %= kModulus;
  }
  return b << 16 | a;
}

std::atomic<bool> useInstructions{true};

#if defined(__x86_64__)

const bool kHasAvx2 = plat::processorHas(plat::ProcessorFeature::avx2);

// 32-byte steps taken between two reductions. Over k steps a lane of the sum
// of running sums grows to at most 8 * 255 * k^2 / 2 (below 2^31 for k up to
// 1000) and the remainders are combined in 64 bits, so any k of that order
// is safe; this one keeps the data of a run in the first-level cache.
constexpr size_t kVectorSteps = 256;

// For 32 bytes x_0..x_31 taken after the running sums a and b:
//   a' = a + sum(x_j)        b' = b + 32 a + sum((32 - j) x_j)
// Over k steps, b gains 32 k a, 32 times the sum of a's growth before each
// step, and each step's weighted sum: the vector keeps those three apart
// and they are added to the scalar sums once per run.
__attribute__((target("avx2"))) uint32_t SumRuns(uint32_t adler, const uint8_t*& p, size_t& length) {
  uint64_t a = adler & 0xFFFF, b = adler >> 16;
  const __m256i weights = _mm256_setr_epi8(32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15,
                                           14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1);
  const __m256i ones = _mm256_set1_epi16(1);
  const __m256i zero = _mm256_setzero_si256();
  while (length >= 32) {
    size_t steps = length / 32;
    if (steps > kVectorSteps) steps = kVectorSteps;
    __m256i sums = zero;          // the bytes' sum so far, in four 64-bit lanes
    __m256i sumsBefore = zero;    // the sum so far added up before each step
    __m256i weighted = zero;      // each step's weighted sum, in eight 32-bit lanes
    for (size_t i = 0; i < steps; ++i) {
      const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * i));
      sumsBefore = _mm256_add_epi64(sumsBefore, sums);
      sums = _mm256_add_epi64(sums, _mm256_sad_epu8(bytes, zero));
      weighted = _mm256_add_epi32(weighted, _mm256_madd_epi16(_mm256_maddubs_epi16(bytes, weights), ones));
    }
    alignas(32) uint64_t s[4], before[4];
    alignas(32) uint32_t w[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(s), sums);
    _mm256_store_si256(reinterpret_cast<__m256i*>(before), sumsBefore);
    _mm256_store_si256(reinterpret_cast<__m256i*>(w), weighted);
    const uint64_t sum = s[0] + s[1] + s[2] + s[3];
    const uint64_t growth = before[0] + before[1] + before[2] + before[3];
    const uint64_t weight = uint64_t{w[0]} + w[1] + w[2] + w[3] + w[4] + w[5] + w[6] + w[7];
    b = (b + 32 * steps * a + 32 * growth + weight) % kModulus;
    a = (a + sum) % kModulus;
    p += 32 * steps;
    length -= 32 * steps;
  }
  return static_cast<uint32_t>(b << 16 | a);
}

#endif

}  // namespace

uint32_t Adler32Update(uint32_t adler, const void* data, size_t length) {
  const auto* p = static_cast<const uint8_t*>(data);
  if (!p) return adler;
#if defined(__x86_64__)
  if (kHasAvx2 && useInstructions.load(std::memory_order_relaxed)) adler = SumRuns(adler, p, length);
#endif
  return SumBytes(adler, p, length);
}

bool Adler32UseProcessorInstructions(bool use) {
  useInstructions.store(use, std::memory_order_relaxed);
#if defined(__x86_64__)
  return kHasAvx2;
#else
  return false;
#endif
}
