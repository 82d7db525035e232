#pragma once
// Line spectral pairs: the frame's quantised vector, its interpolation over
// the four subframes and the conversion to synthesis filter coefficients.

#include <cstdint>

#include "duvo/media/decoders/G7231Constants.h"

namespace g7231 {

// Synthesis filter coefficients a1 ... a10 of one subframe in Q13: the
// filter is 1 / (1 + a1 z^-1 + ... + a10 z^-10).
using LpcFilter = int16_t[kLpcOrder];

// The LSPs of a frame from its three VQ indices (band 2 in the low byte) and
// the previous frame's LSPs. A lost frame predicts from the previous LSPs
// alone, more strongly, and keeps them further apart. An unstable result
// falls back to the previous LSPs.
void decodeLsp(uint32_t index, const int16_t prev[kLpcOrder], bool lost, int16_t lsp[kLpcOrder]);

// The four subframe filters: the LSPs weighted 1/4, 1/2, 3/4 and 1 towards
// the current frame, each converted to LPC.
void interpolateLsp(const int16_t cur[kLpcOrder], const int16_t prev[kLpcOrder], LpcFilter filters[kSubframes]);

// Converts LSPs (Q15 of pi) into LPC coefficients, in place.
void lspToLpc(int16_t coefficients[kLpcOrder]);

}  // namespace g7231
