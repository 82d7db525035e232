#pragma once
// What the mixer played on the null wave-out device, as the tests read it:
// 16-bit samples, their loudness over 10 ms windows, where a known sound is
// found in it, and the spoken clips as espeak-ng made them before they were
// coded (the data's intermediate files).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace soundtest {

inline std::vector<int16_t> SamplesOf(const std::vector<uint8_t>& bytes, size_t from) {
  std::vector<int16_t> out;
  for (size_t i = from; i + 1 < bytes.size(); i += 2) out.push_back(static_cast<int16_t>(bytes[i] | (bytes[i + 1] << 8)));
  return out;
}

// RMS over 10 ms windows at 22050 Hz.
inline std::vector<double> Envelope(const std::vector<int16_t>& s) {
  std::vector<double> out;
  for (size_t at = 0; at + 220 <= s.size(); at += 220) {
    double sum = 0;
    for (size_t i = at; i < at + 220; ++i) sum += double(s[i]) * s[i];
    out.push_back(std::sqrt(sum / 220));
  }
  return out;
}

// The window offset where `part` matches `whole` best (normalised correlation).
inline size_t BestOffset(const std::vector<double>& whole, const std::vector<double>& part, double* score) {
  size_t best = 0;
  *score = -2;
  for (size_t off = 0; off + part.size() <= whole.size(); ++off) {
    double ab = 0, aa = 0, bb = 0, ma = 0, mb = 0;
    for (size_t i = 0; i < part.size(); ++i) {
      ma += whole[off + i];
      mb += part[i];
    }
    ma /= part.size();
    mb /= part.size();
    for (size_t i = 0; i < part.size(); ++i) {
      const double a = whole[off + i] - ma, b = part[i] - mb;
      ab += a * b;
      aa += a * a;
      bb += b * b;
    }
    const double r = aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : -1;
    if (r > *score) {
      *score = r;
      best = off;
    }
  }
  return best;
}

// The samples of a voice clip as spoken, before coding.
inline std::vector<int16_t> SpokenClip(int clip) {
  const std::string path = std::string(ZEV_GAMEDATA_WORK) + "/voice-" + std::to_string(clip) + ".wav";
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << path;
  const std::vector<uint8_t> wav((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return SamplesOf(wav, 44);
}

// Expects each clip to be heard in `heard`, each after the one before.
inline void ExpectClipsInOrder(const std::vector<double>& heard, const std::vector<int>& clips, double least = 0.8) {
  size_t previous = 0;
  for (int clip : clips) {
    const std::vector<double> spoken = Envelope(SpokenClip(clip));
    double score = 0;
    const size_t at = BestOffset(heard, spoken, &score);
    EXPECT_GT(score, least) << "clip " << clip << " is heard";
    EXPECT_GE(at, previous) << "clip " << clip << " comes after the one before it";
    previous = at + spoken.size() * 8 / 10;
  }
}

}  // namespace soundtest
