#pragma once
// The polyphase synthesis filterbank of the Layer II decoder: 32-point
// matrixing into a channel's window, then the 512-tap windowing. Internal to
// Layer2Decoder.

#include <cstdint>

#include "duvo/media/decoders/Layer2Synthesis.h"

// Builds the cosine and window tables and picks the widest lanes this
// machine runs; called once by the decoder's set-up.
void Layer2BuildFilterbankTables();

// Runs the synthesis `lanes` output samples at a time (4, or 8 where the
// processor has AVX, as plat::processorHas tells); false, and
// nothing changed, when it cannot. Every width gives the same samples.
bool Layer2SelectSynthesisLanes(int lanes);

// Turns one block of 32 subband samples into 32 output samples, moving the
// channel's window on by one block.
void Layer2Synthesise(Layer2Synthesis& synthesis, const float subband[32], int16_t out[32]);
