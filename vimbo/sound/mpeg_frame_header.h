#pragma once
// The 32-bit MPEG audio frame header (ISO/IEC 11172-3 and 13818-3, with the
// MPEG-2.5 extension): frame size and samples per frame, so whole frames can
// be passed over without decoding them.

#include <cstdint>

namespace vimbo {

struct MpegFrameInfo {
  int32_t bytes = 0;    // the whole frame, header and padding included
  int32_t samples = 0;  // sample frames it decodes to
  int32_t sampleRate = 0;
  int channels = 0;
};

// Parses a big-endian header word; false for a word that is no valid header
// (no sync, a reserved version, layer or rate, free or bad bit rate).
bool ParseMpegFrameHeader(uint32_t header, MpegFrameInfo* info);

}  // namespace vimbo
