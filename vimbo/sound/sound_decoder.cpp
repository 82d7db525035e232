/*
 * Picks the decoder class for a format byte's codec and works out, without decoding, how many
 * frames a record's bytes can yield. Decoders come from PlayerNew, so they go back through
 * PlayerDelete, not plain delete.
 */
#include "vimbo/sound/sound_decoder.h"

#include <algorithm>

#include "vimbo/core/player_memory.h"
#include "vimbo/sound/adpcm_tables.h"
#include "vimbo/sound/adpcm_sound_decoder.h"
#include "vimbo/sound/mpeg_sound_decoder.h"
#include "vimbo/sound/raw_sound_decoder.h"
#include "vimbo/sound/sound_format.h"

namespace vimbo {

SoundDecoder* CreateSoundDecoder(uint8_t format) {
  switch (SoundCodec(format)) {
    case kCodecRaw:
    case kCodecRawLittleEndian:
      return PlayerNew<RawSoundDecoder>();
    case kCodecAdpcm:
      return PlayerNew<AdpcmSoundDecoder>();
    case kCodecMp3: {
      MpegSoundDecoder* decoder = PlayerNew<MpegSoundDecoder>(SoundChannels(format));
      return decoder;
    }
    default:
      return nullptr;
  }
}

void DestroySoundDecoder(SoundDecoder* decoder) { PlayerDelete(decoder); }

}  // namespace vimbo

namespace vimbo {

int64_t DecodableFrames(const SoundRecord& sound) {
  // Missing data or a negative length counts as no bytes.
  const int64_t length = sound.data ? std::max<int32_t>(sound.length, 0) : 0;
  switch (SoundCodec(sound.format)) {
    case kCodecRaw:
    case kCodecRawLittleEndian:
      return length / SoundFrameBytes(sound.format);
    case kCodecAdpcm: {
      if (length < 1) return 0;
      // The top two bits of the first byte set the code size, 2 to 5 bits. A packet starts with 22
      // bits per channel, which alone give one frame: 10 mono bytes with 2-bit codes leave 78
      // bits, so 1 + 56 / 2 = 29 frames.
      const int64_t bits = 2 + (sound.data[0] >> 6);
      const int64_t channels = SoundChannels(sound.format);
      const int64_t available = length * 8 - 2;
      const int64_t packetBits = (22 + 4095 * bits) * channels;
      const int64_t rest = available % packetBits;
      const int64_t partial = rest >= 22 * channels ? 1 + (rest - 22 * channels) / (bits * channels) : 0;
      return available / packetBits * kAdpcmPacketFrames + partial;
    }
    default:
      return -1;
  }
}

}  // namespace vimbo
