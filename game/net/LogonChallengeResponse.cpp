/*
 * Computes a 16-bit answer from a 32-bit challenge with an additive lagged generator. Each call
 * rebuilds the whole global state from the challenge and the key table before drawing, so no call
 * depends on an earlier one, and two calls must not overlap.
 */
#include "game/net/LogonChallengeResponse.h"

namespace {

// Handshake key; changing one word changes every answer.
constexpr uint32_t kKeyTable[LogonHandshake::kTableSize] = {
    0x6A09E667, 0xBB67AE85, 0x3C6EF372, 0xA54FF53A, 0x510E527F, 0x9B05688C, 0x1F83D9AB, 0x5BE0CD19,
    0x428A2F98, 0x71374491, 0xB5C0FBCF, 0xE9B5DBA5, 0x3956C25B, 0x59F111F1, 0x923F82A4, 0xAB1C5ED5,
    0xD807AA98, 0x12835B01, 0x243185BE, 0x550C7DC3, 0x72BE5D74, 0x80DEB1FE, 0x9BDC06A7, 0xC19BF174,
    0xE49B69C1, 0xEFBE4786, 0x0FC19DC6, 0x240CA1CC, 0x2DE92C6F, 0x4A7484AA, 0x5CB0A9DC, 0x76F988DA,
    0x983E5152, 0xA831C66D, 0xB00327C8, 0xBF597FC7, 0xC6E00BF3, 0xD5A79147, 0x06CA6351, 0x14292967,
    0x27B70A85, 0x2E1B2138, 0x4D2C6DFC, 0x53380D13, 0x650A7354, 0x766A0ABB, 0x81C2C92E, 0x92722C85,
    0xA2BFE8A1, 0xA81A664B, 0xC24B8B70, 0xC76C51A3, 0xD192E819, 0xD6990624, 0xF40E3585,
};

uint32_t gState[LogonHandshake::kTableSize];
uint16_t gFirst = 0;
uint16_t gSecond = 0;

uint32_t rotateLeft(uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }

// Both places step down by one and wrap from 0 to 54, so they stay 31 apart round the table. The
// sum wraps modulo 2^32 and replaces the word at gFirst.
uint32_t draw() {
  gFirst = gFirst == 0 ? LogonHandshake::kTableSize - 1 : gFirst - 1;
  gSecond = gSecond == 0 ? LogonHandshake::kTableSize - 1 : gSecond - 1;
  uint32_t sum = gState[gFirst] + gState[gSecond];
  gState[gFirst] = sum;
  return sum >> 16;  // the top 16 bits: exactly what the bound needs
}

}  // namespace

uint32_t LogonChallengeResponse(uint32_t challenge) {
  uint32_t mixed = challenge ^ rotateLeft(challenge, LogonHandshake::kSeedRotation);
  for (int i = 0; i < LogonHandshake::kTableSize; ++i) gState[i] = mixed ^ kKeyTable[i];
  // Challenge 0 gives places 0 and 31, so its first draw adds words 54 and 30.
  gFirst = static_cast<uint16_t>(mixed % LogonHandshake::kTableSize);
  gSecond = static_cast<uint16_t>((gFirst + LogonHandshake::kLag) % LogonHandshake::kTableSize);
  for (;;) {
    uint32_t value = draw();
    if (value < LogonHandshake::kAnswerBound) return value;
  }
}
