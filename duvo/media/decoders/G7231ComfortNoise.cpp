#include "duvo/media/decoders/G7231ComfortNoise.h"

#include <bit>
#include <cstring>

#include "duvo/media/decoders/G7231BasicOps.h"
#include "duvo/media/decoders/G7231ComfortNoiseTables.h"
#include "duvo/media/decoders/G7231Excitation.h"
#include "duvo/media/decoders/G7231PulseTables.h"

namespace g7231 {

namespace {

enum : int { kPairLength = 2 * kSubframeLength, kPairPulses = 11, kLargestGainCode = 63 };

// A number in 0 ... range - 1 from the noise generator.
int16_t randomBelow(int16_t& seed, int range) {
  seed = int16_t(seed * 521 + 259);
  return int16_t(((seed & 0x7FFF) * range) >> 15);
}

// The quantiser's level j of a segment, as a gain over 32.
int16_t level(int segment, int j) { return int16_t(kSidGainSegmentBase[segment] + (j << (segment + 1))); }

// The energy a level stands for, 2 g^2.
int32_t levelEnergy(int segment, int j) {
  const int16_t g = level(segment, j);
  return multLong(g, g);
}

// Largest even r with 2 r^2 <= value, found bit by bit.
int16_t squareRootHalf(int32_t value) {
  int16_t root = 0;
  for (int16_t bit = 0x4000; bit > 1; bit = int16_t(bit >> 1)) {
    const int16_t trial = int16_t(root + bit);
    if (value >= multLong(trial, trial)) root = trial;
  }
  return root;
}

struct Pulses {
  int16_t position[kPairPulses];  // within the pair of subframes
  int16_t sign[kPairPulses];      // +-0.5 in Q15
};

// Adds to one pair of subframes (already holding their pitch prediction)
// the pulses whose amplitude x brings the pair's energy to 120 gain^2:
// the nearer root of x^2 + 2 b x + c = 0.
void addPulses(int16_t pair[kPairLength], const Pulses& pulses, int16_t gain) {
  int16_t peak = 0;
  for (int i = 0; i < kPairLength; ++i) {
    const int16_t magnitude = absolute(pair[i]);
    if (magnitude > peak) peak = magnitude;
  }
  // Four bits of headroom; small signals are scaled up by at most 2 bits.
  int shift = 0;
  if (peak != 0) {
    shift = 4 - normalise16(peak);
    if (shift < -2) shift = -2;
  }
  int16_t scaled[kPairLength];
  int64_t energySum = 0;
  for (int i = 0; i < kPairLength; ++i) {
    scaled[i] = shiftLeft(pair[i], -shift);
    energySum += int32_t(scaled[i]) * scaled[i];
  }
  const int32_t energy = saturate32(2 * energySum);

  int64_t crossSum = 0;
  for (int p = 0; p < kPairPulses; ++p) crossSum += int32_t(scaled[pulses.position[p]]) * pulses.sign[p];
  const int32_t cross = saturate32(2 * crossSum);
  // b: the mean of the signed samples at the pulses.
  const int16_t b = roundHigh(shiftLeftLong(multLongShort(cross, kNoisePulsesInverse), 1));

  // c: (energy - 120 gain^2) / 11, at the same scale.
  const int16_t gainTimes60 = int16_t(multLong(gain, kSubframeLength) >> 6);
  const int32_t target = shiftLeftLong(multLong(gainTimes60, gain), -(2 * shift + 4));
  const int32_t c = multLongShort(subLong(energy, target), kNoisePulsesInverse);

  const int32_t delta = subLong(multLong(b, b), c);
  int16_t x;
  if (delta <= 0) {
    x = negate(b);
  } else {
    const int16_t root = squareRootHalf(delta);
    const int16_t plus = sub(root, b);
    const int16_t minus = negate(add(b, root));
    x = absolute(minus) < absolute(plus) ? minus : plus;
  }
  int16_t amplitude = shiftLeft(x, shift + 1);
  if (amplitude > 10000) amplitude = 10000;
  if (amplitude < -10000) amplitude = -10000;
  for (int p = 0; p < kPairPulses; ++p) {
    int16_t& sample = pair[pulses.position[p]];
    sample = add(sample, mult(amplitude, pulses.sign[p]));
  }
}

}  // namespace

int16_t sidGainOfCode(int code) {
  if (code < 16) return int16_t(code << 6);
  if (code < 32) return int16_t((code - 8) << 7);
  return int16_t((code - 20) << 8);
}

int16_t estimatedSidGain(int16_t energy, int16_t shift) {
  // The energy per sample in the quantiser's scale.
  const int32_t x = multLongShort(shiftLeftLong(energy, 16 - 2 * shift), kSidEnergyPerSample);
  if (x >= kSidGainSegmentStart[2]) return sidGainOfCode(kLargestGainCode);

  int segment = 0;
  int steps = 3;
  if (x >= kSidGainSegmentStart[1]) {
    segment = 2;
    steps = 4;
  } else if (x >= kSidGainSegmentStart[0]) {
    segment = 1;
  }
  // Binary search for the level, then the nearer of it and its neighbour.
  int j = 1 << steps;
  for (int half = j >> 1; half > 0; half >>= 1) j += x >= levelEnergy(segment, j) ? half : -half;
  const int32_t above = levelEnergy(segment, j) - x;
  if (above <= 0) {
    if (above <= x - levelEnergy(segment, j + 1)) ++j;
  } else {
    if (above >= x - levelEnergy(segment, j - 1)) --j;
  }
  return sidGainOfCode(segment * 16 + j);
}

void comfortNoiseExcitation(int16_t gain, const int16_t past[kPitchMax], int16_t& seed, int16_t out[kFrameLength]) {
  // Random pitch lags and predictor gains.
  int16_t openLoopLag[2];
  openLoopLag[0] = int16_t(randomBelow(seed, 21) + 123);
  openLoopLag[1] = int16_t(randomBelow(seed, 19) + 123);
  int16_t gainRow[kSubframes];
  for (int k = 0; k < kSubframes; ++k) gainRow[k] = int16_t(randomBelow(seed, 50) + 1);

  // Random grids and signs, then positions without repeats.
  int16_t offset[kSubframes];
  Pulses pulses[2];
  for (int pair = 0; pair < 2; ++pair) {
    int16_t bits = randomBelow(seed, 1 << 13);
    offset[2 * pair] = int16_t(bits & 1);
    offset[2 * pair + 1] = int16_t(((bits >> 1) & 1) + kSubframeLength);
    bits = int16_t(bits >> 2);
    for (int p = 0; p < kPairPulses; ++p, bits = int16_t(bits >> 1)) pulses[pair].sign[p] = (bits & 1) ? 16384 : -16384;
  }
  for (int k = 0; k < kSubframes; ++k) {
    int16_t free[kGridSlots];
    for (int i = 0; i < kGridSlots; ++i) free[i] = int16_t(i);
    int left = kGridSlots;
    const int first = (k & 1) ? kPulsesPerSubframe[0] : 0;
    for (int p = 0; p < kPulsesPerSubframe[k]; ++p) {
      const int pick = randomBelow(seed, left);
      pulses[k >> 1].position[first + p] = int16_t(free[pick] * 2 + offset[k]);
      free[pick] = free[--left];
    }
  }

  // Each pair predicts from the excitation before it, its own first
  // subframe's included (the lags are long enough never to reach into it).
  int16_t excitation[kPitchMax + kFrameLength];
  std::memcpy(excitation, past, kPitchMax * sizeof excitation[0]);
  for (int pair = 0; pair < 2; ++pair) {
    int16_t* at = excitation + kPitchMax + pair * kPairLength;
    for (int s = 0; s < 2; ++s) {
      const int k = 2 * pair + s;
      const int lag = openLoopLag[pair] + kNoiseLagOffset[k] - 1;
      const int16_t* taps = pitchTaps(openLoopLag[pair], gainRow[k]);
      adaptiveContribution(at + s * kSubframeLength, lag, taps, at + s * kSubframeLength);
    }
    addPulses(at, pulses[pair], gain);
  }
  std::memcpy(out, excitation + kPitchMax, kFrameLength * sizeof out[0]);
}

}  // namespace g7231
