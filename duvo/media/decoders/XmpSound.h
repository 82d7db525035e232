#pragma once
// "XMP" sounds: Layer II frames stored without their headers, each in
// exactly L - 3 bytes, rebuilt from the one stored header byte.

#include <cstdint>

#include "duvo/media/decoders/Layer2Decoder.h"
#include "duvo/media/decoders/SoundFormat.h"

// Per-channel state of an "XMP" sound.
struct XmpChannelState {
  uint8_t headerByte = 0;
  Layer2Synthesis synthesis;
};

// Fills info for an "XMP" resource of `size` bytes (it begins with "XMP").
// Returns the length in samples, 0 when the stored header is unusable.
int32_t xParseXmp(const uint8_t* data, uint32_t size, SoundInfo& info);

// Prepares a channel for a new "XMP" sound: stores the header byte and
// clears the synthesis window and offset.
void xXmpStartSound(XmpChannelState& state, uint8_t headerByte);

// Decodes one stored frame of `bytes` bytes (at most L - 3 are used; fewer
// read as zeros) into 1152 samples. Returns 1152, or 0 when the header byte
// is unusable. The caller cuts the count to the samples still to produce.
int xDecodeXmpFrame(XmpChannelState& state, const uint8_t* stored, uint32_t bytes,
                    int16_t out[kLayer2FrameSamples]);
