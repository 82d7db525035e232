#pragma once
// Comfort noise (Annex A): the gain a silence descriptor carries, the gain
// estimated when silence begins without one, and the random excitation.

#include <cstdint>

#include "duvo/media/decoders/G7231Constants.h"

namespace g7231 {

// The gain (times 32) of a 6-bit SID gain code.
int16_t sidGainOfCode(int code);

// The SID gain for silence that starts without a descriptor: the last good
// frame's excitation energy (measured at `shift`), quantised as an encoder
// would and decoded again.
int16_t estimatedSidGain(int16_t energy, int16_t shift);

// A frame of comfort noise excitation of the given gain: random pitch lags
// and gains over the 145 past samples, and eleven random pulses per pair of
// subframes scaled so that each pair has the gain's energy.
void comfortNoiseExcitation(int16_t gain, const int16_t past[kPitchMax], int16_t& seed, int16_t out[kFrameLength]);

}  // namespace g7231
