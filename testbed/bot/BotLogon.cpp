#include "BotLogon.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <random>

namespace bot {
namespace {

// The handshake constants the game servers share with the client.
constexpr unsigned kWords = 55;
constexpr unsigned kIndexDistance = 31;
constexpr unsigned kMixRotation = 13;
constexpr unsigned kAnswerBits = 16;  // answers below 65536

constexpr std::array<uint32_t, kWords> kHandshakeKey = {
    0x6A09E667, 0xBB67AE85, 0x3C6EF372, 0xA54FF53A, 0x510E527F, 0x9B05688C, 0x1F83D9AB, 0x5BE0CD19,
    0x428A2F98, 0x71374491, 0xB5C0FBCF, 0xE9B5DBA5, 0x3956C25B, 0x59F111F1, 0x923F82A4, 0xAB1C5ED5,
    0xD807AA98, 0x12835B01, 0x243185BE, 0x550C7DC3, 0x72BE5D74, 0x80DEB1FE, 0x9BDC06A7, 0xC19BF174,
    0xE49B69C1, 0xEFBE4786, 0x0FC19DC6, 0x240CA1CC, 0x2DE92C6F, 0x4A7484AA, 0x5CB0A9DC, 0x76F988DA,
    0x983E5152, 0xA831C66D, 0xB00327C8, 0xBF597FC7, 0xC6E00BF3, 0xD5A79147, 0x06CA6351, 0x14292967,
    0x27B70A85, 0x2E1B2138, 0x4D2C6DFC, 0x53380D13, 0x650A7354, 0x766A0ABB, 0x81C2C92E, 0x92722C85,
    0xA2BFE8A1, 0xA81A664B, 0xC24B8B70, 0xC76C51A3, 0xD192E819, 0xD6990624, 0xF40E3585,
};

// One run of the keyed generator: a private state per challenge.
class HandshakeGenerator {
 public:
  explicit HandshakeGenerator(uint32_t challenge) {
    const uint32_t mixed = challenge ^ ((challenge << kMixRotation) | (challenge >> (32 - kMixRotation)));
    for (unsigned i = 0; i < kWords; ++i) words_[i] = kHandshakeKey[i] ^ mixed;
    low_ = mixed % kWords;
    high_ = (low_ + kIndexDistance) % kWords;
  }
  uint32_t Draw() {
    low_ = (low_ + kWords - 1) % kWords;
    high_ = (high_ + kWords - 1) % kWords;
    words_[low_] += words_[high_];
    return words_[low_] >> (32 - kAnswerBits);
  }

 private:
  std::array<uint32_t, kWords> words_{};
  unsigned low_ = 0;
  unsigned high_ = 0;
};

}  // namespace

uint32_t MakeChallenge() {
  static std::mt19937 random{std::random_device{}()};
  // Positive 31-bit numbers: the client reads the challenge with atol.
  return random() & 0x7FFFFFFF;
}

uint32_t ExpectedLogonAnswer(uint32_t challenge) {
  HandshakeGenerator generator(challenge);
  // Every draw of 16 bits is below the bound: the first one is the answer.
  return generator.Draw();
}

bool LogonAnswerIsRight(uint32_t challenge, const char* answer) {
  if (!answer || !*answer) return false;
  char* end = nullptr;
  errno = 0;
  unsigned long value = std::strtoul(answer, &end, 10);
  if (errno != 0 || *end != '\0') return false;
  return value == ExpectedLogonAnswer(challenge);
}

}  // namespace bot
