#pragma once
// Turns one sound's data into PCM sample frames on demand, in the sound's own
// format. The mixer makes one per channel (CreateSoundDecoder), sets it up for
// a sound (and again for every block of a streaming sound) and asks it for
// frames, or to skip frames without output.
//
// Every decoder stays inside the record's data: frames that would need bytes
// past its end come out as silence (MP3: the rest of the request is silence).
// Decoders are used under the mixer's lock only.

#include <cstdint>

#include "vimbo/core/character_entry.h"

namespace vimbo {

class SoundDecoder {
 public:
  virtual ~SoundDecoder() = default;
  // Starts decoding the record's data from its beginning; `reset` also
  // forgets state carried between blocks (the MP3 decoder's).
  virtual void Setup(const SoundRecord& sound, bool reset) = 0;
  // Writes `frames` sample frames to `destination`, or advances by them
  // without output when `destination` is null.
  virtual void Decompress(uint8_t* destination, int32_t frames) = 0;
};

// The decoder for a sound format byte's codec (high nibble: 0x00 and 0x30
// raw, 0x10 ADPCM, 0x20 MP3; the MP3 decoder also takes the channel count),
// made with PlayerAlloc; null for any other codec or when memory runs out.
// Free it with DestroySoundDecoder.
SoundDecoder* CreateSoundDecoder(uint8_t format);
void DestroySoundDecoder(SoundDecoder* decoder);

}  // namespace vimbo

namespace vimbo {

// Sample frames the record's data can hold, counted from its bytes (raw and
// ADPCM); -1 when that needs decoding (MP3).
int64_t DecodableFrames(const SoundRecord& sound);

}  // namespace vimbo
