// SHA-256 as FIPS 180-4 defines it (sections 4.1.2, 4.2.2, 5.1.1, 6.2).
#include "core/Sha256.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace shell {
namespace {

// The first 32 bits of the fractional parts of the cube roots of the first
// 64 primes (FIPS 180-4, 4.2.2).
constexpr uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// n must lie between 1 and 31, since n = 0 would shift by 32, which is undefined for a 32-bit
// value; the calls here pass constants from 2 to 25.
inline uint32_t RotateRight(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// Built byte by byte, so neither the host's byte order nor the alignment of p matters: 61 62 63 80
// gives 0x61626380.
inline uint32_t LoadBigEndian(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

#if defined(__x86_64__)
// The processor's SHA extensions (with SSSE3 and SSE4.1 for the shuffles).
bool HasShaInstructions() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
  const bool ssse3 = c & (1u << 9), sse41 = c & (1u << 19);
  // This call overwrites c, which is why the two leaf 1 bits were saved above.
  if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
  return ssse3 && sse41 && (b & (1u << 29));
}

// Asked once, during static initialization. A digest computed before that sees false and takes the
// portable rounds, with the same result.
const bool kShaInstructions = HasShaInstructions();
#endif

// Whether the processor's instructions are taken where there are some (the
// tests turn them off to check the portable rounds on the same machine).
std::atomic<bool> useInstructions{true};

#if defined(__x86_64__)

// The same compression with the SHA instructions: the state is kept as the
// pairs ABEF and CDGH they work on, and each group of four rounds extends
// the message schedule by four words.
__attribute__((target("sha,sse4.1,ssse3"))) void TransformWithShaInstructions(uint32_t state[8],
                                                                              const uint8_t* data, size_t count) {
  // Reverses the bytes within each 32-bit lane, as the message words are big-endian.
  const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
  __m128i dcba = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0xB1);
  __m128i hgfe = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4)), 0x1B);
  // The two shuffles and this pairing give the lane order the round instruction expects, from the
  // highest lane down: A B E F here, C D G H in the next line.
  __m128i abef = _mm_alignr_epi8(dcba, hgfe, 8);
  __m128i cdgh = _mm_blend_epi16(hgfe, dcba, 0xF0);
  for (; count > 0; --count, data += 64) {
    const __m128i abefBefore = abef, cdghBefore = cdgh;
    // A ring of the last 16 schedule words, four to a register. From group 4 on, each group
    // overwrites the oldest register: group 4 replaces words 0-3 with 16-19.
    __m128i words[4];
    for (int group = 0; group < 16; ++group) {
      __m128i& w = words[group % 4];
      if (group < 4) {
        w = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * group)), byteSwap);
      } else {
        const __m128i& last = words[(group + 3) % 4];
        // The words seven back straddle two registers: for words 16-19 these are 9-12, the upper
        // three lanes of words[2] and the lowest of words[3].
        const __m128i sevenBack = _mm_alignr_epi8(last, words[(group + 2) % 4], 4);
        w = _mm_sha256msg2_epu32(_mm_add_epi32(_mm_sha256msg1_epu32(w, words[(group + 1) % 4]), sevenBack), last);
      }
      __m128i k = _mm_add_epi32(w, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kRound + 4 * group)));
      // Each call does two rounds with the low two lanes of k and returns the new ABEF; the old
      // ABEF is by then the new CDGH. So the variables swap roles here and are back in place after
      // the second call.
      cdgh = _mm_sha256rnds2_epu32(cdgh, abef, k);
      k = _mm_shuffle_epi32(k, 0x0E);
      abef = _mm_sha256rnds2_epu32(abef, cdgh, k);
    }
    abef = _mm_add_epi32(abef, abefBefore);
    cdgh = _mm_add_epi32(cdgh, cdghBefore);
  }
  // Undoes the shuffles made on entry, so state is again a to h in memory order.
  const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
  const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_blend_epi16(feba, dchg, 0xF0));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), _mm_alignr_epi8(dchg, feba, 8));
}
#endif

}  // namespace

void Sha256::TransformBlocks(const uint8_t* blocks, size_t count) {
#if defined(__x86_64__)
  // Both ways leave state_ in the same layout, so the flag may change between two calls in the
  // middle of a message. It guards no other data, hence the relaxed order.
  if (kShaInstructions && useInstructions.load(std::memory_order_relaxed))
    return TransformWithShaInstructions(state_, blocks, count);
#endif
  for (; count > 0; --count, blocks += 64) Transform(blocks);
}

bool Sha256::UseProcessorInstructions(bool use) {
  useInstructions.store(use, std::memory_order_relaxed);
#if defined(__x86_64__)
  return kShaInstructions;
#else
  return false;
#endif
}

void Sha256::Reset() {
  // The first 32 bits of the fractional parts of the square roots of the
  // first eight primes (FIPS 180-4, 5.3.3).
  static constexpr uint32_t kInitial[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                           0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  std::memcpy(state_, kInitial, sizeof state_);
  bitCount_ = 0;
  pendingLength_ = 0;
}

void Sha256::Transform(const uint8_t block[64]) {
  uint32_t w[64];
  for (int t = 0; t < 16; ++t) w[t] = LoadBigEndian(block + 4 * t);
  // Extends the 16 message words to 64; the unsigned sums wrap modulo 2^32, as the algorithm
  // requires.
  for (int t = 16; t < 64; ++t) {
    const uint32_t s0 = RotateRight(w[t - 15], 7) ^ RotateRight(w[t - 15], 18) ^ (w[t - 15] >> 3);
    const uint32_t s1 = RotateRight(w[t - 2], 17) ^ RotateRight(w[t - 2], 19) ^ (w[t - 2] >> 10);
    w[t] = w[t - 16] + s0 + w[t - 7] + s1;
  }
  uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
  uint32_t e = state_[4], f = state_[5], g = state_[6], h = state_[7];
  for (int t = 0; t < 64; ++t) {
    const uint32_t sum1 = RotateRight(e, 6) ^ RotateRight(e, 11) ^ RotateRight(e, 25);
    const uint32_t choose = (e & f) ^ (~e & g);
    const uint32_t t1 = h + sum1 + choose + kRound[t] + w[t];
    const uint32_t sum0 = RotateRight(a, 2) ^ RotateRight(a, 13) ^ RotateRight(a, 22);
    const uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
    const uint32_t t2 = sum0 + majority;
    // The order matters: each variable is copied on before it is overwritten, and e takes the old
    // d before d changes.
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  // Adding the working variables to the earlier state, rather than replacing it, chains this block
  // to those before it.
  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
  state_[4] += e;
  state_[5] += f;
  state_[6] += g;
  state_[7] += h;
}

// Between calls pending_ holds fewer than 64 bytes. With 60 pending and 100 more, 4 complete the
// pending block, 64 are hashed straight from the caller's buffer and 32 are kept.
void Sha256::Update(const void* data, size_t length) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  bitCount_ += uint64_t(length) * 8;
  if (pendingLength_ > 0) {
    const size_t take = std::min(length, sizeof pending_ - pendingLength_);
    std::memcpy(pending_ + pendingLength_, bytes, take);
    pendingLength_ += take;
    bytes += take;
    length -= take;
    // Still short of a block. Going on would reset pendingLength_ below and lose the bytes
    // gathered so far.
    if (pendingLength_ < sizeof pending_) return;
    TransformBlocks(pending_, 1);
    pendingLength_ = 0;
  }
  TransformBlocks(bytes, length / 64);
  bytes += length / 64 * 64;
  length %= 64;
  std::memcpy(pending_, bytes, length);
  pendingLength_ = length;
}

Sha256::Digest Sha256::Final() {
  // Padding (5.1.1): a one bit, zeros, and the message length in bits as a
  // 64-bit big-endian number, to a whole number of blocks.
  const uint64_t bits = bitCount_;
  // The longest case is 56 bytes pending: 64 bytes up to the length field and 8 for it, 72 in all.
  uint8_t padding[72] = {0x80};
  // Counts the 0x80 byte too, so it is at least 1. With 3 bytes pending it is 53, and 3 + 53 + 8
  // fills one block; from 56 on the length no longer fits and a second block is needed.
  const size_t zeros = (pendingLength_ < 56 ? 56 : 120) - pendingLength_;
  for (int i = 0; i < 8; ++i) padding[zeros + i] = uint8_t(bits >> (56 - 8 * i));
  // Update also adds the padding to bitCount_, so the message length had to be taken beforehand.
  // The padding ends on a block boundary, which leaves nothing pending and state_ complete.
  Update(padding, zeros + 8);
  Digest digest;
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 4; ++j) digest[4 * i + j] = uint8_t(state_[i] >> (24 - 8 * j));
  Reset();
  return digest;
}

Sha256::Digest Sha256::Of(std::string_view data) {
  Sha256 context;
  context.Update(data.data(), data.size());
  return context.Final();
}

std::string Sha256::Hex(const Digest& digest) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(2 * kSize);
  for (const uint8_t byte : digest) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text;
}

}  // namespace shell
