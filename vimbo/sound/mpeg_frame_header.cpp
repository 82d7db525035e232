#include "vimbo/sound/mpeg_frame_header.h"

namespace vimbo {
namespace {

// Bit rates in kbit/s by bit-rate index; the tables of ISO/IEC 11172-3
// (MPEG-1) and ISO/IEC 13818-3 (MPEG-2 and 2.5 share them).
constexpr int16_t kMpeg1Rates[3][16] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},  // layer I
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},     // layer II
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},      // layer III
};
constexpr int16_t kMpeg2Rates[3][16] = {
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},  // layer I
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},       // layers II and III
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
};
// Sample rates by version (MPEG-1, 2, 2.5) and rate index.
constexpr int32_t kSampleRates[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};

}  // namespace

bool ParseMpegFrameHeader(uint32_t header, MpegFrameInfo* info) {
  if ((header & 0xFFE00000u) != 0xFFE00000u) return false;
  const uint32_t versionBits = (header >> 19) & 3;  // 0: 2.5, 1: reserved, 2: 2, 3: 1
  const uint32_t layerBits = (header >> 17) & 3;    // 1: III, 2: II, 3: I
  const uint32_t rateIndex = (header >> 12) & 15;
  const uint32_t sampleIndex = (header >> 10) & 3;
  if (versionBits == 1 || layerBits == 0 || sampleIndex == 3) return false;
  const int layer = 4 - static_cast<int>(layerBits);  // 1, 2 or 3
  const int version = versionBits == 3 ? 0 : versionBits == 2 ? 1 : 2;
  const int32_t kbits = version == 0 ? kMpeg1Rates[layer - 1][rateIndex] : kMpeg2Rates[layer - 1][rateIndex];
  if (kbits == 0) return false;  // free format or the forbidden index
  const int32_t sampleRate = kSampleRates[version][sampleIndex];
  const int32_t padding = (header >> 9) & 1;
  const int32_t bitRate = kbits * 1000;
  MpegFrameInfo out;
  out.sampleRate = sampleRate;
  out.channels = ((header >> 6) & 3) == 3 ? 1 : 2;
  if (layer == 1) {
    out.bytes = (12 * bitRate / sampleRate + padding) * 4;
    out.samples = 384;
  } else if (layer == 2 || version == 0) {
    out.bytes = 144 * bitRate / sampleRate + padding;
    out.samples = 1152;
  } else {
    out.bytes = 72 * bitRate / sampleRate + padding;
    out.samples = 576;
  }
  if (out.bytes < 4) return false;
  *info = out;
  return true;
}

}  // namespace vimbo
