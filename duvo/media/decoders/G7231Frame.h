#pragma once
// The parameters of one G.723.1 frame, unpacked from its bits (least
// significant bit of the first byte first).

#include <cstdint>

#include "duvo/media/decoders/G7231Constants.h"

namespace g7231 {

enum class FrameType : uint8_t { Speech = 0, LowRate = 1, SilenceDescriptor = 2, Untransmitted = 3 };

struct SubframeParameters {
  int16_t lagCode = 0;          // adaptive codebook lag: open-loop lag + lagCode - 1
  int16_t adaptiveGain = 0;     // row of the pitch predictor gain table
  int16_t amplitude = 0;        // fixed codebook gain level, 0 ... 23
  int16_t diracTrain = 0;       // 1: the pulses repeat at the pitch period
  int16_t grid = 0;             // pulses on even (0) or odd (1) positions
  int16_t pulseSigns = 0;       // first pulse in the highest bit; 1 is negative
  int32_t pulsePositions = 0;   // combinatorial code of the pulse positions
};

struct FrameParameters {
  FrameType type = FrameType::Untransmitted;
  uint32_t lspIndex = 0;                  // three 8-bit VQ indices, band 2 lowest
  int16_t openLoopLag[2] = {0, 0};        // of subframes 0-1 and 2-3
  SubframeParameters subframe[kSubframes];
  int16_t sidGainCode = 0;                // silence descriptor: 6-bit gain code
};

// Unpacks the frame of `size` bytes (missing bytes read as zero). Returns
// false for a frame that cannot be decoded: a 5.3 kbit/s frame, a forbidden
// pitch lag code or a gain code beyond its table.
bool unpackFrame(const uint8_t* bytes, uint32_t size, FrameParameters& frame);

}  // namespace g7231
