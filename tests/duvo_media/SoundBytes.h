/*
 * Puts together sounds in memory, as a RIFF WAVE or a "TS" block, and wraps them as JSound for
 * queueing. The builders append number by number to a byte vector, little-endian for WAVE and
 * big-endian for "TS". soundOf() only points into that vector, so the vector must outlive the
 * sound and stay unchanged while it is queued.
 */
#pragma once
// Small sound resources built by hand for the mixer tests.

#include <cstdint>
#include <vector>

#include "duvo/media/JSound.h"

// Lowest byte first: 22050 (0x5622) in four bytes becomes 22 56 00 00. bytes must not exceed 4,
// the width of v.
inline void putLe(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

inline void putBe(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 3; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

struct WaveShape {
  uint16_t tag = 1;
  uint16_t channels = 1;
  uint32_t rate = 22050;
  // Not worked out from channels, so that a test can make the two disagree.
  uint16_t align = 2;
};

// A RIFF WAVE of 16-bit samples.
inline std::vector<uint8_t> makeWave(const std::vector<int16_t>& samples, WaveShape shape = {}) {
  std::vector<uint8_t> out;
  uint32_t data = static_cast<uint32_t>(samples.size() * 2);
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  // The 36 bytes are "WAVE" (4), the format chunk (8 + 16) and the data chunk's header (8). 100
  // samples give 200 + 36 = 236, in a file of 244.
  putLe(out, 36 + data, 4);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  putLe(out, 16, 4);
  putLe(out, shape.tag, 2);
  putLe(out, shape.channels, 2);
  putLe(out, shape.rate, 4);
  putLe(out, shape.rate * shape.align, 4);
  putLe(out, shape.align, 2);
  putLe(out, 16, 2);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  putLe(out, data, 4);
  for (int16_t s : samples) putLe(out, static_cast<uint16_t>(s), 2);
  return out;
}

inline std::vector<uint8_t> constantWave(size_t count, int16_t value) {
  return makeWave(std::vector<int16_t>(count, value));
}

// A "TS" sound of untransmitted frames (one byte each) lasting `samples`.
inline std::vector<uint8_t> untransmittedSpeech(uint32_t samples, uint32_t frames) {
  std::vector<uint8_t> out{'T', 'S'};
  putBe(out, samples);
  putBe(out, frames);
  for (uint32_t i = 0; i < frames; ++i) out.push_back(0x03);
  return out;
}

inline JSound soundOf(const std::vector<uint8_t>& bytes, int16_t plays = 1, uint16_t scale = 0) {
  JSound s;
  s.data = bytes.data();
  s.dataSize = static_cast<uint32_t>(bytes.size());
  s.playsRemaining = plays;
  s.progressScale = scale;
  return s;
}

// Sets a length but no data, which plays as silence lasting that many samples.
inline JSound silenceOf(int32_t samples, int16_t plays = 1, uint16_t scale = 0) {
  JSound s;
  s.length = samples;
  s.playsRemaining = plays;
  s.progressScale = scale;
  return s;
}
