/*
 * Cuts raw G.723.1 streams into frames, builds silence and speech frames from scratch, and damages
 * chosen fields of existing ones. Bit fields are written by withBits, which returns a changed
 * copy, so a caller's frames stay as they were. spliceAtRandom uses these builders to mix silence
 * and damage into speech, and join makes a stream of the result.
 */
#include "G7231Splice.h"

#include <random>

namespace g7231splice {

namespace {

// Bit positions of the 6.3 kbit/s frame.
const int kLspBits = 2;       // 24 bits of LSP indices
const int kLagBits[2] = {26, 35};
const int kGainBits = 44;     // 12 bits per subframe
const int kPositionBits = 97; // 13 bits of high parts, then 16, 14, 16, 14 bits

}  // namespace

std::vector<Frame> framesOf(const soundpack::Bytes& stream) {
  static const size_t kSizes[4] = {24, 20, 4, 1};
  std::vector<Frame> frames;
  for (size_t at = 0; at < stream.size();) {
    // The low two bits of the first byte pick the size: type 2 takes 4 bytes. No size is 0, so the
    // walk ends.
    const size_t size = kSizes[stream[at] & 3];
    if (at + size > stream.size()) break;
    frames.emplace_back(stream.begin() + long(at), stream.begin() + long(at + size));
    at += size;
  }
  return frames;
}

soundpack::Bytes join(const std::vector<Frame>& frames) {
  soundpack::Bytes stream;
  for (const Frame& f : frames) stream.insert(stream.end(), f.begin(), f.end());
  return stream;
}

Frame silenceDescriptor(uint32_t lspIndex, int gainCode) {
  Frame f(4, 0);
  f[0] = 2;
  f = withBits(f, kLspBits, 24, lspIndex);
  return withBits(f, 26, 6, uint32_t(gainCode));
}

Frame untransmitted() { return Frame{3}; }

Frame silentSpeech() {
  // High parts 9, 8, 9, 8 (8099 in base 9 with the first digit times 810)
  // and all low bits set put every position code past its table.
  Frame f(24, 0);
  f = withBits(f, kPositionBits, 13, 8099);
  for (int bit = kPositionBits + 13; bit < kPositionBits + 13 + 60; bit += 20) f = withBits(f, bit, 20, 0xFFFFF);
  return f;
}

// Bit n is in byte n / 8 under mask 1 << (n % 8): bit 35 is byte 4, mask 0x08. The frame must
// already reach the last bit written.
Frame withBits(Frame frame, int first, int count, uint32_t value) {
  for (int i = 0; i < count; ++i) {
    const int bit = first + i;
    const uint8_t mask = uint8_t(1u << (bit & 7));
    if ((value >> i) & 1)
      frame[size_t(bit >> 3)] |= mask;
    else
      frame[size_t(bit >> 3)] &= uint8_t(~mask);
  }
  return frame;
}

Frame withForbiddenLag(const Frame& frame, int half, int code) { return withBits(frame, kLagBits[half], 7, uint32_t(code)); }

Frame withGainBeyondTable(const Frame& frame, int subframe, int over) {
  // Subframe 3 starts at bit 44 + 36 = 80; over = 7 gives 4095, the most 12 bits hold.
  return withBits(frame, kGainBits + 12 * subframe, 12, uint32_t(4088 + over));
}

Frame withLspIndex(const Frame& frame, uint32_t lspIndex) { return withBits(frame, kLspBits, 24, lspIndex); }

std::vector<Frame> spliceAtRandom(const std::vector<Frame>& speech, uint32_t seed) {
  std::mt19937 random(seed);
  auto chance = [&] { return std::uniform_real_distribution<double>(0, 1)(random); };
  auto below = [&](uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(random); };
  auto damaged = [&](const Frame& f) {
    if (below(2) == 0) return withForbiddenLag(f, int(below(2)), int(124 + below(4)));
    return withGainBeyondTable(f, int(below(4)), int(below(8)));
  };
  std::vector<Frame> out;
  int lostInARow = 0;
  for (size_t i = 0; i < speech.size();) {
    const double pick = chance();
    if (!out.empty() && pick < 0.08 && lostInARow < 2) {
      out.push_back(damaged(speech[i++]));
      ++lostInARow;
      continue;
    }
    lostInARow = 0;
    // After two damaged frames a pick below 0.08 also lands here, so a silence comes instead of a
    // third loss.
    if (!out.empty() && pick < 0.14) {
      out.push_back(silenceDescriptor(below(1u << 24), int(below(64))));
      for (uint32_t n = below(12); n > 0; --n) {
        const double kind = chance();
        if (kind < 0.7)
          out.push_back(untransmitted());
        else if (kind < 0.9)
          out.push_back(silenceDescriptor(below(1u << 24), int(below(64))));
        else
          out.push_back(damaged(speech[i]));
      }
      // i has not moved: the speech frame the silence came before is still to be placed by a later
      // pass.
      continue;
    }
    out.push_back(speech[i++]);
  }
  return out;
}

}  // namespace g7231splice
