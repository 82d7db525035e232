#pragma once
// The excitation of a subframe: the adaptive codebook (a five-tap pitch
// predictor over the past excitation) and the fixed multipulse codebook.

#include <cstdint>

#include "duvo/media/decoders/G7231Constants.h"
#include "duvo/media/decoders/G7231Frame.h"

namespace g7231 {

// The pitch predictor's five taps (Q14) for a gain row: the 85-row table
// for open-loop lags below 58, the 170-row table otherwise.
const int16_t* pitchTaps(int openLoopLag, int gainRow);

// The adaptive codebook contribution of one subframe. `past` points just
// past the excitation before the subframe (at least 145 samples readable
// before it); `lag` is 17 ... 145.
void adaptiveContribution(const int16_t* past, int lag, const int16_t taps[kPitchTaps], int16_t out[kSubframeLength]);

// The fixed codebook vector of subframe `index` (pulses of one amplitude on
// one grid, repeated at the open-loop lag when the frame says so).
void fixedContribution(const SubframeParameters& sub, int index, int openLoopLag, int16_t out[kSubframeLength]);

}  // namespace g7231
