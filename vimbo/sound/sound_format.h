#pragma once
// The SWF sound format byte: codec in the high nibble, rate index in bits 3-2
// (5512, 11025, 22050, 44100 Hz), 16-bit flag in bit 1, stereo flag in bit 0.
//
// Naming in vimbo/sound follows vimbo/core: types and functions carry the
// names of the player's design (SoundMixer::MixBuffer), fields are camelCase.

#include <cstdint>

namespace vimbo {

constexpr int kCodecRaw = 0x00;
constexpr int kCodecAdpcm = 0x10;
constexpr int kCodecMp3 = 0x20;
constexpr int kCodecRawLittleEndian = 0x30;

constexpr int SoundCodec(uint8_t format) { return format & 0xF0; }
constexpr int SoundRateIndex(uint8_t format) { return (format >> 2) & 3; }
// The shift from the sound's rate up to 44100 Hz.
constexpr int SoundRateShift(uint8_t format) { return 3 - SoundRateIndex(format); }
constexpr bool SoundIs16Bit(uint8_t format) { return (format & 2) != 0; }
constexpr bool SoundIsStereo(uint8_t format) { return (format & 1) != 0; }
constexpr int SoundChannels(uint8_t format) { return SoundIsStereo(format) ? 2 : 1; }
constexpr int SoundFrameBytes(uint8_t format) { return (SoundIs16Bit(format) ? 2 : 1) * SoundChannels(format); }
constexpr int SoundRate(uint8_t format) {
  constexpr int rates[4] = {5512, 11025, 22050, 44100};
  return rates[SoundRateIndex(format)];
}
// The format of the PCM a sound decodes to: ADPCM and MP3 always give
// 16-bit samples, whatever the 16-bit flag of a hostile format byte says,
// so the mixer's frame size always matches what the decoder writes.
constexpr uint8_t SoundPcmFormat(uint8_t format) {
  return (SoundCodec(format) == kCodecAdpcm || SoundCodec(format) == kCodecMp3) ? (format | 2) : format;
}
// Sample frames a mix of 2048 samples at 44100 Hz covers at the format's rate.
constexpr int SoundMixFrames(uint8_t format) { return 2048 >> SoundRateShift(format); }
// The byte of silence: 128 for 8-bit samples, 0 for 16-bit ones.
constexpr uint8_t SoundSilenceByte(uint8_t format) { return SoundIs16Bit(format) ? 0 : 128; }

}  // namespace vimbo
