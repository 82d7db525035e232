#pragma once
// A channel's polyphase synthesis state for the Layer II decoder: the window
// the filterbank (Layer2Filterbank.h) moves on by one block per 32 samples.
// Each mixer channel owns one, so channels decoding in turn never disturb
// each other.

#include <cstdint>

struct Layer2Synthesis {
  int16_t offset = 0;                   // newest 64-value block in the ring: 0, 64 ... 960
  alignas(32) float window[1024] = {};  // the last 16 matrixing outputs of 64 values

  void clear();
};
