/*
 * Hashes a byte stream in 64-byte blocks. Update completes a partly filled block first, transforms
 * whole blocks straight from the input and keeps the rest in pending_. Final feeds padding and the
 * message length through Update, reads out the state and resets it.
 */
#include "crypt/MD5Digest.h"

#include <cstring>

#include "crypt/SecureWipe.h"

namespace ZEVCryptMini {

namespace {

// floor(abs(sin(i + 1)) * 2^32).
constexpr uint32_t kSine[64] = {
    0xD76AA478, 0xE8C7B756, 0x242070DB, 0xC1BDCEEE, 0xF57C0FAF, 0x4787C62A, 0xA8304613, 0xFD469501,
    0x698098D8, 0x8B44F7AF, 0xFFFF5BB1, 0x895CD7BE, 0x6B901122, 0xFD987193, 0xA679438E, 0x49B40821,
    0xF61E2562, 0xC040B340, 0x265E5A51, 0xE9B6C7AA, 0xD62F105D, 0x02441453, 0xD8A1E681, 0xE7D3FBC8,
    0x21E1CDE6, 0xC33707D6, 0xF4D50D87, 0x455A14ED, 0xA9E3E905, 0xFCEFA3F8, 0x676F02D9, 0x8D2A4C8A,
    0xFFFA3942, 0x8771F681, 0x6D9D6122, 0xFDE5380C, 0xA4BEEA44, 0x4BDECFA9, 0xF6BB4B60, 0xBEBFBC70,
    0x289B7EC6, 0xEAA127FA, 0xD4EF3085, 0x04881D05, 0xD9D4D039, 0xE6DB99E5, 0x1FA27CF8, 0xC4AC5665,
    0xF4292244, 0x432AFF97, 0xAB9423A7, 0xFC93A039, 0x655B59C3, 0x8F0CCC92, 0xFFEFF47D, 0x85845DD1,
    0x6FA87E4F, 0xFE2CE6E0, 0xA3014314, 0x4E0811A1, 0xF7537E82, 0xBD3AF235, 0x2AD7D2BB, 0xEB86D391,
};

constexpr unsigned kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

inline uint32_t rotl(uint32_t x, unsigned n) { return (x << n) | (x >> (32 - n)); }

}  // namespace

MD5Digest::~MD5Digest() {
  secureWipe(state_, sizeof state_);
  secureWipe(pending_, sizeof pending_);
}

void MD5Digest::Init() {
  state_[0] = 0x67452301;
  state_[1] = 0xEFCDAB89;
  state_[2] = 0x98BADCFE;
  state_[3] = 0x10325476;
  bitCount_ = 0;
  std::memset(pending_, 0, sizeof pending_);
}

void MD5Digest::Transform(const uint8_t block[64]) {
  uint32_t x[16];
  for (int i = 0; i < 16; ++i) {
    // Assembles words byte by byte, so the result doesn't depend on the machine's byte order.
    x[i] = uint32_t(block[4 * i]) | uint32_t(block[4 * i + 1]) << 8 | uint32_t(block[4 * i + 2]) << 16 |
           uint32_t(block[4 * i + 3]) << 24;
  }
  uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
  for (int i = 0; i < 64; ++i) {
    const int round = i / 16;
    uint32_t f;
    int k;
    switch (round) {
      case 0: f = (b & c) | (~b & d); k = i; break;
      // Each round visits all 16 words once in its own order; this one starts with words 1, 6, 11
      // and 0.
      case 1: f = (b & d) | (c & ~d); k = (5 * i + 1) % 16; break;
      case 2: f = b ^ c ^ d; k = (3 * i + 5) % 16; break;
      default: f = c ^ (b | ~d); k = (7 * i) % 16; break;
    }
    const uint32_t rotated = b + rotl(a + f + x[k] + kSine[i], kShift[round][i % 4]);
    a = d;
    d = c;
    c = b;
    b = rotated;
  }
  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
  secureWipe(x, sizeof x);
}

void MD5Digest::Update(const uint8_t* data, std::size_t n) {
  // The fill level of pending_ follows from the bit count, so it must be taken before the count
  // grows.
  std::size_t used = std::size_t(bitCount_ / 8 % 64);
  bitCount_ += uint64_t(n) * 8;
  if (used != 0) {
    // With 60 bytes pending and 10 arriving, 4 complete the block and 6 are left to store.
    const std::size_t take = std::min(n, 64 - used);
    std::memcpy(pending_ + used, data, take);
    data += take;
    n -= take;
    used += take;
    if (used < 64) return;
    Transform(pending_);
  }
  for (; n >= 64; data += 64, n -= 64) Transform(data);
  if (n != 0) std::memcpy(pending_, data, n);
}

MD5Digest::Digest MD5Digest::Final() {
  // Saved now because the padding passed to Update also advances bitCount_.
  const uint64_t bits = bitCount_;
  uint8_t padding[72] = {0x80};
  const std::size_t used = std::size_t(bits / 8 % 64);
  // Pads to 56 bytes modulo 64, leaving room for the 8 length bytes. At least one byte is needed
  // for the 0x80 marker: 55 used bytes take 1, while 56 take 64 and spill into another block.
  const std::size_t padLength = used < 56 ? 56 - used : 120 - used;
  Update(padding, padLength);
  uint8_t length[8];
  for (int i = 0; i < 8; ++i) length[i] = uint8_t(bits >> (8 * i));
  Update(length, 8);
  Digest out;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) out[4 * i + j] = uint8_t(state_[i] >> (8 * j));
  }
  Init();
  return out;
}

}  // namespace ZEVCryptMini
