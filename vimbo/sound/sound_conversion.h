#pragma once
// The mixer's in-place sample work on one mix of 2048 samples at 44100 Hz:
// format conversion, envelopes and the sum of the channels. Pure functions
// of their inputs; integer arithmetic only.

#include <cstdint>

#include "vimbo/core/sound_info.h"

namespace vimbo {

// Converts `data` from one uncompressed format to another (format bytes;
// only the low nibble counts), in place: rate halved or doubled step by step,
// then 8 <-> 16 bits, then stereo <-> mono. `previous` is the last frame of
// the channel's previous mix in the `from` format, standing in for the frame
// before the first when the rate is doubled. `data` holds 8192 bytes.
void ConvertSoundFormat(uint8_t* data, uint8_t from, uint8_t to, const uint8_t* previous);

// Scales the frames of one mix (starting at 44100 Hz sample `position`) by
// the envelope's levels (0 to 32768 for full), linearly between points.
void ApplyEnvelope(uint8_t format, uint8_t* data, int64_t position, const SoundEnvelopePoint* points, int count);

// Sums `count` sources of `units` samples each into `out`, clipped; no
// source gives silence, one is copied.
void SumSources(uint8_t format, uint8_t* out, uint8_t* const* sources, int count, int32_t units);

}  // namespace vimbo
