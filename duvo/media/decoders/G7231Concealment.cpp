/*
 * Measures how strongly a good frame's excitation repeats and builds a substitute for a lost one.
 * The decoder keeps the measured period in its state between the two calls. A period of 0 selects
 * noise instead of repetition.
 */
#include "duvo/media/decoders/G7231Concealment.h"

#include <bit>

#include "duvo/media/decoders/G7231BasicOps.h"

namespace g7231 {

namespace {

enum : int { kWhole = kPitchMax + kFrameLength, kWindow = 2 * kSubframeLength, kWindowStart = kWhole - kWindow };

// 2 * sum a[i] b[i] over the two-subframe window, saturated.
int32_t correlate(const int16_t* a, const int16_t* b) {
  int64_t sum = 0;
  for (int i = 0; i < kWindow; ++i) sum += int32_t(a[i]) * b[i];
  // 120 products of up to 4096 squared still fit 32 bits, but their double may not.
  return saturate32(2 * sum);
}

}  // namespace

Voicing measureVoicing(const int16_t excitation[kWhole], int openLoopLag) {
  // Scale to 14 bits less three of headroom, so the correlations cannot overflow.
  int32_t peak = 0;
  // OR-ing magnitudes keeps the largest one's bit width, which is all the scaling needs: 1000
  // gives width 10, 5 bits, and becomes 4000.
  for (int i = 0; i < kWhole; ++i) peak |= excitation[i] < 0 ? -int32_t(excitation[i]) : excitation[i];
  const int width = std::bit_width(uint32_t(peak));
  const int bits = peak == 0 ? 14 : (width > 15 ? 0 : 15 - width);
  int16_t scaled[kWhole];
  for (int i = 0; i < kWhole; ++i) scaled[i] = int16_t((int32_t(excitation[i]) << bits) >> 3);

  Voicing voicing;
  voicing.shift = int16_t(bits - 3);
  const int16_t* window = scaled + kWindowStart;
  voicing.energy = roundHigh(correlate(window, window));

  // The best backward match within three samples of the lag.
  const int centre = openLoopLag < kPitchMax - 3 ? openLoopLag : kPitchMax - 3;
  int32_t best = 0;
  int period = 0;
  // Lags stop at kPitchMax, the most history regenerateExcitation can repeat.
  for (int lag = centre - 3; lag <= centre + 3; ++lag) {
    const int32_t match = correlate(window, window - lag);
    if (match > best) {
      best = match;
      period = lag;
    }
  }
  const int16_t match = roundHigh(best);
  if (match <= 0) return voicing;
  const int16_t matchEnergy = roundHigh(correlate(window - period, window - period));
  // Voiced when match^2 > energy * matchEnergy / 8.
  if (multLong(match, match) > (multLong(matchEnergy, voicing.energy) >> 3)) voicing.period = int16_t(period);
  return voicing;
}

void regenerateExcitation(const int16_t past[kPitchMax], int period, int16_t gain, int16_t& seed,
                          int16_t out[kFrameLength]) {
  if (period != 0) {
    // The decoder feeds this output back as the past, so losses in a row fade further: 1000, 750,
    // 562.
    for (int i = 0; i < period; ++i) out[i] = int16_t((past[kPitchMax - period + i] * 3) >> 2);
    for (int i = period; i < kFrameLength; ++i) out[i] = out[i - period];
    return;
  }
  for (int i = 0; i < kFrameLength; ++i) {
    // The cast wraps the seed to 16 bits, and it doubles as the Q15 noise sample.
    seed = int16_t(seed * 521 + 259);
    out[i] = mult(gain, seed);
  }
}

}  // namespace g7231
