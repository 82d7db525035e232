/*
 * Declares the tables a gain code selects from: code / 24 is the adaptive row, code % 24 the
 * level.
 */
#pragma once
// Excitation gain tables (G7231GainTables.cpp).

#include <cstdint>

namespace g7231 {

enum : int { kAdaptiveGainRow = 20, kFixedGainLevels = 24 };

extern const int16_t kFixedCodebookGain[kFixedGainLevels];
extern const int16_t kAdaptiveGain85[85 * kAdaptiveGainRow];
extern const int16_t kAdaptiveGain170[170 * kAdaptiveGainRow];

}  // namespace g7231
