/*
 * Declares the tables that size and unrank pulse position codes, by subframe or by pulse row and
 * grid slot.
 */
#pragma once
// Multipulse codebook tables (G7231PulseTables.cpp).

#include <cstdint>

#include "duvo/media/decoders/G7231Constants.h"

namespace g7231 {

enum : int { kMostPulses = 6 };

extern const int16_t kPulsesPerSubframe[kSubframes];
extern const int32_t kPulsePositionCodes[kSubframes];
extern const int32_t kCombinatorial[kMostPulses][kGridSlots];

}  // namespace g7231
