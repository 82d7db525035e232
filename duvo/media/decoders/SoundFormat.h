#pragma once
// Recognises the game's four stored sound formats and tells the mixer where
// a sound's encoded data lies. Every reader is given the resource's real
// size and never looks past it; a sound whose stated counts exceed what is
// there is cut to what is there.
//
// Naming: free functions carry the library's x prefix; per-format state
// records are plain data the mixer embeds in each of its channels.

#include <cstdint>

// Format codes, shared with the mixer (they double as the WAVE format tag).
enum : uint16_t {
  kSoundFormatSilence = 0,
  kSoundFormatPcm = 1,    // RIFF WAVE, 22050 Hz mono 16-bit
  kSoundFormatTs = 251,   // G.723.1 speech resampled to 22050 Hz
  kSoundFormatXmp = 252,  // MPEG-2 LSF Layer II, headers stripped
  kSoundFormatXima = 254, // IMA ADPCM, 34-byte blocks
};

// The 16 bytes of a WAVE format record, as the mixer keeps them per channel.
struct SoundFormatBlock {
  uint16_t formatTag = 0;   // one of the format codes above
  uint16_t channels = 0;
  uint32_t samplesPerSecond = 0;
  uint32_t bytesPerSecond = 0;
  uint16_t blockAlign = 0;  // also the block or stored frame size (XIMA 34, XMP L - 3)
  uint16_t bitsPerSample = 0;
};

// What parsing a sound gives the mixer's channel.
struct SoundInfo {
  int32_t length = 0;          // samples at 22050 Hz; 0 = unknown format
  SoundFormatBlock format;     // formatTag is the mixer's format code
  uint32_t dataOffset = 0;     // start of the encoded data within the resource
  uint32_t dataLength = 0;     // bytes of encoded data; dataOffset + dataLength <= size
  uint8_t xmpHeaderByte = 0;   // XMP only: the stored third header byte
};

// Parses a sound resource of `size` bytes (data may be null when size is 0).
// Returns the length in samples (also in info.length), 0 for an unknown or
// unreadable format; info is then left with length 0.
int32_t xParseSound(const uint8_t* data, uint32_t size, SoundInfo& info);

// Length in samples by the same rules, 0 for an unknown format.
int32_t xSoundDataLength(const uint8_t* data, uint32_t size);

// Milliseconds of `samples` at 22050 Hz, computed in 64 bits so long sounds
// (over about 65 s) do not wrap: (samples * 2972) >> 16.
uint32_t xSoundSamplesToMilliseconds(uint32_t samples);
