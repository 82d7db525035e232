#pragma once
// "TS" sounds: G.723.1 frames played at 22050 Hz through a linear
// 8000-to-22050 Hz interpolator and a short smoothing filter.

#include <cstdint>

#include "duvo/media/decoders/G7231Decoder.h"
#include "duvo/media/decoders/SoundFormat.h"

enum : int { kTsMaxFrameSamples = 662 };

// Per-channel state of a "TS" sound: resampler and speech decoder.
struct TsChannelState {
  uint32_t phase = 0;
  int32_t previous = 0;
  int32_t history[3] = {};  // the last three interpolated values, oldest first
  G7231State speech{};
};

// Builds the interpolation tables and the initial speech state (once).
void xTsSetup();

// Fills info for a "TS" resource of `size` bytes. Returns the length in samples.
int32_t xParseTs(const uint8_t* data, uint32_t size, SoundInfo& info);

// Prepares a channel for a new "TS" sound (initial decoder state, resampler cleared).
void xTsStartSound(TsChannelState& state);

// Bytes the frame starting with `firstByte` occupies (24, 24, 4 or 1).
uint32_t xTsFrameBytes(uint8_t firstByte);

// Decodes one frame of `bytes` bytes (a frame cut short reads zeros, never
// beyond) and resamples it: returns 661 or 662 samples written to out. The
// caller cuts the count to the samples still to produce.
int xDecodeTsFrame(TsChannelState& state, const uint8_t* frame, uint32_t bytes,
                   int16_t out[kTsMaxFrameSamples]);

// The resampler alone, for one 240-sample frame at 8000 Hz (exposed for tests).
int xTsResample(TsChannelState& state, const int16_t in[kG7231FrameSamples],
                int16_t out[kTsMaxFrameSamples]);
