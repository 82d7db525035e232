// Comfort noise tables of ITU-T G.723.1 Annex A (table only file).
#include "duvo/media/decoders/G7231ComfortNoiseTables.h"

namespace g7231 {

// L_bseg: energies (2 g^2, g the SID gain over 32) at which the quantiser's
// segments begin, and the last where the top code 63 takes over.
const int32_t kSidGainSegmentStart[kSidGainSegments] = {2048, 18432, 231233};

// base: the gain (over 32) at the start of each of the three segments, whose
// steps are 2, 4 and 8.
const int16_t kSidGainSegmentBase[kSidGainSegments] = {0, 32, 96};

// fact[0]: 1/120 in Q15, from an energy over two subframes to one per sample.
const int16_t kSidEnergyPerSample = 273;

// The lag codes the comfort noise's pitch predictor uses per subframe, set
// by the recommendation as a speech frame would carry them (the lag is the
// open-loop lag plus the code less one).
const int16_t kNoiseLagOffset[kSubframes] = {1, 0, 1, 3};

// 1/11 in Q15: one over the eleven pulses of two subframes.
const int16_t kNoisePulsesInverse = 2979;

}  // namespace g7231
