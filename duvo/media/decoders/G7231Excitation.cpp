#include "duvo/media/decoders/G7231Excitation.h"

#include <cstring>

#include "duvo/media/decoders/G7231BasicOps.h"
#include "duvo/media/decoders/G7231GainTables.h"
#include "duvo/media/decoders/G7231PulseTables.h"

namespace g7231 {

const int16_t* pitchTaps(int openLoopLag, int gainRow) {
  if (openLoopLag < kSubframeLength - 2) return kAdaptiveGain85 + gainRow * kAdaptiveGainRow;
  return kAdaptiveGain170 + gainRow * kAdaptiveGainRow;
}

void adaptiveContribution(const int16_t* past, int lag, const int16_t taps[kPitchTaps], int16_t out[kSubframeLength]) {
  // The past excitation from two samples before one lag ago, repeated at the
  // lag where the subframe would reach beyond the past.
  enum : int { kSpan = kSubframeLength + kPitchTaps - 1 };
  int16_t periodic[kSpan];
  const int16_t* start = past - lag;
  periodic[0] = start[-2];
  periodic[1] = start[-1];
  for (int i = 0, from = 0; i < kSpan - 2; ++i) {
    periodic[2 + i] = start[from];
    if (++from == lag) from = 0;
  }
  for (int i = 0; i < kSubframeLength; ++i) {
    // 32 bits hold the sum exactly: no row of the gain tables has taps whose
    // magnitudes add up to 65536, so the sum stays below 2^31.
    int32_t sum = 0;
    for (int j = 0; j < kPitchTaps; ++j) sum += int32_t(periodic[i + j]) * taps[j];
    // Q14 taps: the sum doubled twice is the Q31 sample.
    out[i] = roundHigh(saturate32(int64_t(sum) * 4));
  }
}

void fixedContribution(const SubframeParameters& sub, int index, int openLoopLag, int16_t out[kSubframeLength]) {
  std::memset(out, 0, kSubframeLength * sizeof out[0]);
  if (sub.pulsePositions >= kPulsePositionCodes[index]) return;

  // Walks the grid slots: a slot is skipped while the code is at least the
  // number of codes that place the next pulse there.
  const int16_t amplitude = kFixedCodebookGain[sub.amplitude];
  const int pulses = kPulsesPerSubframe[index];
  int32_t code = sub.pulsePositions;
  int found = 0;
  for (int slot = 0; slot < kGridSlots && found < pulses; ++slot) {
    const int32_t here = kCombinatorial[kMostPulses - pulses + found][slot];
    if (code >= here) {
      code -= here;
      continue;
    }
    ++found;
    const bool negative = (sub.pulseSigns >> (pulses - found)) & 1;
    out[sub.grid + 2 * slot] = negative ? int16_t(-amplitude) : amplitude;
  }

  if (sub.diracTrain) {
    // Copies of the pulses at every multiple of the lag; four amplitudes of
    // at most 6623 cannot overflow.
    int16_t pulsesOnly[kSubframeLength];
    std::memcpy(pulsesOnly, out, sizeof pulsesOnly);
    for (int shift = openLoopLag; shift < kSubframeLength; shift += openLoopLag)
      for (int i = shift; i < kSubframeLength; ++i) out[i] = int16_t(out[i] + pulsesOnly[i - shift]);
  }
}

}  // namespace g7231
