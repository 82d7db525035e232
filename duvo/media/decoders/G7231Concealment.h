#pragma once
// Concealment of lost frames: each good frame measures how periodic its
// excitation is; a lost frame after it repeats the last pitch period (voiced)
// or plays shaped noise (unvoiced).

#include <cstdint>

#include "duvo/media/decoders/G7231Constants.h"

namespace g7231 {

struct Voicing {
  int16_t period = 0;  // pitch period to repeat, 0 when unvoiced
  int16_t energy = 0;  // energy of the last two subframes, at `shift`
  int16_t shift = 0;   // left shift the excitation was measured at (negative: right)
};

// Measures the frame's excitation (`excitation` holds 145 past samples, then
// the frame's 240) around the second open-loop lag.
Voicing measureVoicing(const int16_t excitation[kPitchMax + kFrameLength], int openLoopLag);

// The excitation of a lost frame from the 145 past samples: the last period
// at 3/4 and repeated, or noise of amplitude `gain` from `seed`.
void regenerateExcitation(const int16_t past[kPitchMax], int period, int16_t gain, int16_t& seed,
                          int16_t out[kFrameLength]);

}  // namespace g7231
