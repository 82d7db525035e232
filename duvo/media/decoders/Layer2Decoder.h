#pragma once
// MPEG-2 low-sampling-frequency Layer II decoding, single channel only.
// Each mixer channel owns a Layer2Synthesis; the decoder holds only the
// constant tables (built once) and per-frame scratch, so channels decoding in
// turn never disturb each other. Game thread only.

#include <cstddef>
#include <cstdint>

#include "duvo/media/decoders/Layer2Synthesis.h"

enum : int { kLayer2FrameSamples = 1152 };

// Frame length in bytes (padding not counted) for a 4-byte header, 0 unless
// it is MPEG-2 Layer II, 22050 Hz, single channel with a usable bit rate.
uint32_t MpegFrameLength(const uint8_t header[4]);

class Layer2Decoder {
 public:
  // Builds the constant tables on the first call; always succeeds.
  static bool setup();

  // Decodes one whole frame (header included) of `size` bytes into 1152
  // samples. Returns the frame length from its header (plus padding), or 0
  // (no output) when the first 12 bits are not all ones. Bits past `size`
  // read as zero: a short frame never reads beyond its bytes.
  static uint32_t decodeFrame(const uint8_t* frame, size_t size, Layer2Synthesis& synthesis,
                              int16_t out[kLayer2FrameSamples]);
};
