/*
 * Hashes one buffer in a single call: whole 64-byte blocks are compressed straight from the
 * caller's memory, then the padded remainder from a local buffer of one or two blocks. The blocks
 * must run in order, since each starts from the five state words the previous one left. Within a
 * block, two separate lines of 80 steps start from that state and are added back to it crosswise.
 */
#include "core/Ripemd160.h"

#include <cstring>

namespace shell {
namespace {

// Message word selection and rotation amounts of the left and right lines,
// 16 steps per round, five rounds (tables of the algorithm's publication).
constexpr uint8_t kLeftWord[80] = {
    0, 1, 2,  3,  4,  5,  6,  7,  8, 9, 10, 11, 12, 13, 14, 15,  //
    7, 4, 13, 1,  10, 6,  15, 3,  12, 0, 9,  5,  2,  14, 11, 8,   //
    3, 10, 14, 4, 9,  15, 8,  1,  2,  7, 0,  6,  13, 11, 5,  12,  //
    1, 9, 11, 10, 0,  8,  12, 4,  13, 3, 7,  15, 14, 5,  6,  2,   //
    4, 0, 5,  9,  7,  12, 2,  10, 14, 1, 3,  8,  11, 6,  15, 13};
// The first row follows (9 * i + 5) mod 16. Each row of both word tables holds 0 to 15 once, so a
// round uses every message word.
constexpr uint8_t kRightWord[80] = {
    5,  14, 7,  0, 9, 2,  11, 4,  13, 6,  15, 8,  1,  10, 3,  12,  //
    6,  11, 3,  7, 0, 13, 5,  10, 14, 15, 8,  12, 4,  9,  1,  2,   //
    15, 5,  1,  3, 7, 14, 6,  9,  11, 8,  12, 2,  10, 0,  4,  13,  //
    8,  6,  4,  1, 3, 11, 15, 0,  5,  12, 2,  13, 9,  7,  10, 14,  //
    12, 15, 10, 4, 1, 5,  8,  7,  6,  2,  13, 14, 0,  3,  9,  11};
constexpr uint8_t kLeftShift[80] = {
    11, 14, 15, 12, 5,  8,  7,  9,  11, 13, 14, 15, 6,  7,  9,  8,   //
    7,  6,  8,  13, 11, 9,  7,  15, 7,  12, 15, 9,  11, 7,  13, 12,  //
    11, 13, 6,  7,  14, 9,  13, 15, 14, 8,  13, 6,  5,  12, 7,  5,   //
    11, 12, 14, 15, 14, 15, 9,  8,  9,  14, 5,  6,  8,  6,  5,  12,  //
    9,  15, 5,  11, 6,  8,  13, 12, 5,  12, 13, 14, 11, 8,  5,  6};
constexpr uint8_t kRightShift[80] = {
    8,  9,  9,  11, 13, 15, 15, 5,  7,  7,  8,  11, 14, 14, 12, 6,   //
    9,  13, 15, 7,  12, 8,  9,  11, 7,  7,  12, 7,  6,  15, 13, 11,  //
    9,  7,  15, 11, 8,  6,  6,  14, 12, 13, 5,  14, 13, 13, 7,  5,   //
    15, 5,  8,  11, 14, 14, 6,  14, 6,  9,  12, 9,  12, 5,  15, 8,   //
    8,  5,  12, 9,  12, 5,  14, 6,  8,  13, 6,  5,  15, 13, 11, 11};
constexpr uint32_t kLeftConstant[5] = {0x00000000, 0x5A827999, 0x6ED9EBA1, 0x8F1BBCDC, 0xA953FD4E};
constexpr uint32_t kRightConstant[5] = {0x50A28BE6, 0x5C4DD124, 0x6D703EF3, 0x7A6D76E9, 0x00000000};

// n must be 1 to 31, since a shift by 32 is undefined; the tables give 5 to 15 and the steps also
// use 10.
constexpr uint32_t Rotate(uint32_t x, unsigned n) { return (x << n) | (x >> (32 - n)); }

// The round function of round 0..4.
constexpr uint32_t Mix(int round, uint32_t x, uint32_t y, uint32_t z) {
  switch (round) {
    case 0: return x ^ y ^ z;
    case 1: return (x & y) | (~x & z);
    case 2: return (x | ~y) ^ z;
    case 3: return (x & z) | (y & ~z);
    default: return x ^ (y | ~z);
  }
}

void CompressBlock(uint32_t state[5], const uint8_t block[64]) {
  uint32_t words[16];
  for (int i = 0; i < 16; ++i) {
    // Built by shifts, so the host's byte order does not matter: 01 02 03 04 gives 0x04030201.
    words[i] = static_cast<uint32_t>(block[4 * i]) | static_cast<uint32_t>(block[4 * i + 1]) << 8 |
               static_cast<uint32_t>(block[4 * i + 2]) << 16 | static_cast<uint32_t>(block[4 * i + 3]) << 24;
  }
  uint32_t al = state[0], bl = state[1], cl = state[2], dl = state[3], el = state[4];
  uint32_t ar = al, br = bl, cr = cl, dr = dl, er = el;
  for (int step = 0; step < 80; ++step) {
    const int round = step / 16;
    uint32_t t = Rotate(al + Mix(round, bl, cl, dl) + words[kLeftWord[step]] + kLeftConstant[round],
                        kLeftShift[step]) + el;
    al = el;
    el = dl;
    dl = Rotate(cl, 10);
    cl = bl;
    bl = t;
    // The right line takes the round functions in reverse, from Mix 4 down to Mix 0.
    t = Rotate(ar + Mix(4 - round, br, cr, dr) + words[kRightWord[step]] + kRightConstant[round],
               kRightShift[step]) + er;
    ar = er;
    er = dr;
    dr = Rotate(cr, 10);
    cr = br;
    br = t;
  }
  // The new state[0] waits in t, because state[4] below still needs the old one.
  const uint32_t t = state[1] + cl + dr;
  state[1] = state[2] + dl + er;
  state[2] = state[3] + el + ar;
  state[3] = state[4] + al + br;
  state[4] = state[0] + bl + cr;
  state[0] = t;
}

}  // namespace

Ripemd160Digest Ripemd160(const void* data, size_t size) {
  uint32_t state[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
  const auto* bytes = static_cast<const uint8_t*>(data);
  size_t whole = size - size % 64;
  for (size_t offset = 0; offset < whole; offset += 64) CompressBlock(state, bytes + offset);

  // The tail, the 0x80 marker, zeros, and the length in bits (64 bits, little-endian).
  uint8_t tail[128] = {};
  const size_t rest = size - whole;
  // An empty input may come with a null pointer, which memcpy must not be given even for zero
  // bytes.
  if (rest) std::memcpy(tail, bytes + whole, rest);
  tail[rest] = 0x80;
  // The marker and the length need 9 bytes: a rest of 55 just fills one block, while 56 needs a
  // second.
  const size_t tailSize = rest < 56 ? 64 : 128;
  const uint64_t bits = static_cast<uint64_t>(size) * 8;
  for (int i = 0; i < 8; ++i) tail[tailSize - 8 + i] = static_cast<uint8_t>(bits >> (8 * i));
  for (size_t offset = 0; offset < tailSize; offset += 64) CompressBlock(state, tail + offset);

  Ripemd160Digest digest;
  for (int i = 0; i < 5; ++i) {
    // Low byte first: a word 0x67452301 goes out as 01 23 45 67.
    for (int b = 0; b < 4; ++b) digest.bytes[4 * i + b] = static_cast<uint8_t>(state[i] >> (8 * b));
  }
  return digest;
}

std::string Ripemd160Digest::Hex() const {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (uint8_t b : bytes) {
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}

}  // namespace shell
