#pragma once
// Comfort noise tables of Annex A (G7231ComfortNoiseTables.cpp).

#include <cstdint>

#include "duvo/media/decoders/G7231Constants.h"

namespace g7231 {

enum : int { kSidGainSegments = 3 };

extern const int32_t kSidGainSegmentStart[kSidGainSegments];
extern const int16_t kSidGainSegmentBase[kSidGainSegments];
extern const int16_t kSidEnergyPerSample;
extern const int16_t kNoiseLagOffset[kSubframes];
extern const int16_t kNoisePulsesInverse;

}  // namespace g7231
