#pragma once
// Derived from the G.723.1 decoder of FFmpeg (libavcodec/g723_1dec.c,
// g723_1.c, g723_1.h; Copyright (c) 2006 Benjamin Larsson, Copyright (c) 2010
// Mohamed Naufal Basheer). Like that code, this file is free software: you can
// redistribute it and/or modify it under the terms of the GNU Lesser General
// Public License as published by the Free Software Foundation, version 2.1 or
// (at your option) any later version; see COPYING.LGPL-2.1 in this folder.
// It is distributed WITHOUT ANY WARRANTY.

// G.723.1 speech decoding (6.3 kbit/s frames, silence descriptor and
// untransmitted frames with comfort noise; the postfilter is off) in the
// recommendation's saturating fixed-point arithmetic.
//
// The whole decoder state is the plain record G7231State: every mixer channel
// keeps its own, so sounds on different channels decode independently.

#include <cstdint>

enum : int { kG7231FrameSamples = 240, kG7231PitchMax = 145, kG7231LpcOrder = 10 };

struct G7231State {
  // Speech decoder.
  int16_t erasedFrames;
  int16_t interpolationGain;
  int16_t interpolationIndex;
  int16_t randomSeed;
  int16_t postfilterGain;  // 4096 after reset; unused while the postfilter is off
  int16_t prevLsp[kG7231LpcOrder];
  int16_t prevExcitation[kG7231PitchMax];
  int16_t synthesisMemory[kG7231LpcOrder];
  int16_t firMemory[kG7231LpcOrder];
  int16_t iirMemory[kG7231LpcOrder];
  // Comfort noise.
  int16_t pastFrameType;  // 0 speech, 1 silence descriptor, 2 untransmitted
  int16_t currentGain;
  int16_t sidGain;
  int16_t cngRandomSeed;
  int16_t sidLsp[kG7231LpcOrder];
};

class G7231Decoder {
 public:
  // The reset state: cleared, previous LSP the DC vector, comfort-noise seed
  // 12345, previous frame type speech.
  static void reset(G7231State& state);

  // Frame size the mixer advances by, from the first byte's low two bits:
  // 0 -> 24, 1 -> 24, 2 -> 4, 3 -> 1.
  static uint32_t frameBytes(uint8_t firstByte);

  // Decodes one frame of `bytes` bytes (bytes past that read as zero) into
  // 240 samples at 8000 Hz, updating `state`.
  static void decodeFrame(G7231State& state, const uint8_t* frame, uint32_t bytes,
                          int16_t out[kG7231FrameSamples]);
};
