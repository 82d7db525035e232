#pragma once
// "XIMA" sounds: IMA ADPCM in 34-byte blocks of 64 samples. A block's
// big-endian header is, read signed, the starting predictor, and its low
// 7 bits are the step index at the same time.

#include <cstdint>

#include "duvo/media/decoders/ImaStepTable.h"
#include "duvo/media/decoders/SoundFormat.h"

enum : int { kXimaBlockBytes = 34, kXimaBlockSamples = 64 };

// Fills info for a "XIMA" resource of `size` bytes. Returns the length in
// samples (64 per whole block present), 0 when no block is there.
int32_t xParseXima(const uint8_t* data, uint32_t size, SoundInfo& info);

// Decodes one block of `bytes` bytes (34, or fewer at the end of cut data:
// only the codes present are decoded) into `out`. Returns the sample count.
int xDecodeXimaBlock(const ImaStepTable& table, const uint8_t* block, uint32_t bytes,
                     int16_t out[kXimaBlockSamples]);
