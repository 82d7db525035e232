#pragma once
// What the movie sound tests share: FLV audio tags (ffmpeg's container for
// SWF ADPCM), a walk over the tags of SWF bytes written by other tools,
// movies with sounds built by the project's SWF writer, and decoding a sound
// record or a movie's stream blocks through the player's own decoders.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/swf/swf_tag_stream.h"
#include "vimbo/core/character_entry.h"

namespace vimbo::test {

using Bytes = std::vector<uint8_t>;

// One audio tag of an FLV file: its sound flags byte and its data.
struct FlvAudioTag {
  uint8_t flags = 0;
  Bytes data;
};
std::vector<FlvAudioTag> ReadFlvAudio(const Bytes& flv);
// An FLV file of audio tags, each with the same flags byte.
Bytes WriteFlvAudio(uint8_t flags, const std::vector<Bytes>& packets);

// One tag of SWF movie bytes.
struct SwfTag {
  int code = 0;
  Bytes body;
};
// The tags after the header of an uncompressed movie (empty when it is not one).
std::vector<SwfTag> ReadSwfTags(const Bytes& movie);

// A one-frame movie with a DefineSound of id 1.
Bytes MovieWithSound(uint8_t format, uint32_t samples, const Bytes& data, uint16_t latencySeek = 0);
// A movie of one SoundStreamHead and a block per frame.
Bytes StreamingMovie(uint8_t format, uint16_t samplesPerBlock, const std::vector<Bytes>& blocks, uint16_t rate88);

// Decodes `frames` sample frames of the DefineSound with id 1 of `movie`.
std::vector<int16_t> DecodeDefinedSound(const Bytes& movie, int64_t frames);
// Decodes a movie's streaming sound as the mixer would take it: block after
// block through the streaming read-ahead, each block's samples in turn.
std::vector<int16_t> DecodeStream(const Bytes& movie);

// 16-bit samples of a raw little-endian file.
std::vector<int16_t> ReadRawSamples(const std::string& path);
void WriteBytes(const std::string& path, const Bytes& bytes);
Bytes ReadBytes(const std::string& path);

}  // namespace vimbo::test
