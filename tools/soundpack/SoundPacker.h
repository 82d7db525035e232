#pragma once
// Makes the game's sound resources from streams other tools made: "XMP" from
// an MPEG-2 Layer II stream (22050 Hz, one channel, no CRC), "TS" from a raw
// G.723.1 stream, and "XIMA" by encoding 16-bit PCM itself. Written apart
// from the game's readers so the tests check one against the other.

#include <cstdint>
#include <string>
#include <vector>

namespace soundpack {

using Bytes = std::vector<uint8_t>;

// "XMP" from a Layer II stream. `samples` < 0 means every frame's 1152.
// Returns false with a reason in *error when the stream cannot be stored.
bool packXmp(const Bytes& mp2, int64_t samples, Bytes& out, std::string* error);

// "TS" from a raw G.723.1 stream (frames as the recommendation packs them).
// `samples` < 0 means 240 * 441 / 160 per frame, rounded down.
bool packTs(const Bytes& g723, int64_t samples, Bytes& out, std::string* error);

// "XIMA" from 16-bit PCM samples (the last block is padded with silence).
Bytes packXima(const std::vector<int16_t>& pcm);

// RIFF WAVE bytes of 22050 Hz mono 16-bit PCM.
Bytes makeWave(const std::vector<int16_t>& pcm, uint32_t rate = 22050, uint16_t channels = 1);

// The 16-bit samples of a canonical PCM WAVE (as sox, ffmpeg or mpg123 write
// it); empty when the file has no 16-bit "data" chunk.
std::vector<int16_t> readWaveSamples(const Bytes& wave);

bool readFile(const std::string& path, Bytes& out);
bool writeFile(const std::string& path, const Bytes& bytes);

}  // namespace soundpack
