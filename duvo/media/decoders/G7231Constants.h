#pragma once
// Frame geometry of G.723.1 at 6.3 kbit/s.

#include "duvo/media/decoders/G7231Decoder.h"

namespace g7231 {

enum : int {
  kLpcOrder = kG7231LpcOrder,
  kSubframes = 4,
  kSubframeLength = 60,
  kFrameLength = kG7231FrameSamples,
  kPitchMin = 18,
  kPitchMax = kG7231PitchMax,
  kPitchTaps = 5,        // the pitch predictor's taps, centred on the lag
  kGridSlots = 30,       // pulse positions of one grid in a subframe
};

}  // namespace g7231
