#pragma once
// RIFF WAVE reading for the mixer: only 22050 Hz mono 16-bit PCM is playable.

#include <cstdint>

#include "duvo/media/decoders/SoundFormat.h"

// Walks the chunks of a RIFF WAVE resource of `size` bytes and fills info
// (format code 1, data offset and length) when its "fmt " chunk is playable.
// Returns the length in samples, 0 when the resource is not a playable WAVE.
int32_t xReadWave(const uint8_t* data, uint32_t size, SoundInfo& info);

// Finds the chunk `tag` walking from the chunk whose data starts at `dataOffset`,
// within `limit` (the RIFF size field) and `size` (the real bytes). Returns the
// found chunk's data offset and stores its size, or returns 0 when absent.
uint32_t xFindWaveChunk(const uint8_t* data, uint32_t size, uint32_t limit, uint32_t dataOffset,
                        const char tag[4], uint32_t* chunkSize);
