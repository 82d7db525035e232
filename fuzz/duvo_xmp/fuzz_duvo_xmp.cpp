// An "XMP" resource as the mixer takes it: parsed with its real size, then
// decoded frame by frame, the last piece as short as the data leaves it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "duvo/media/decoders/SoundFormat.h"
#include "duvo/media/decoders/XmpSound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size copy, so reading one byte past the resource is caught.
  std::vector<uint8_t> resource(size + 3);
  std::memcpy(resource.data(), "XMP", 3);
  if (size) std::memcpy(resource.data() + 3, data, size);
  SoundInfo info;
  if (xParseSound(resource.data(), uint32_t(resource.size()), info) == 0) return 0;
  if (info.dataOffset + info.dataLength > resource.size()) __builtin_trap();
  Layer2Decoder::setup();
  XmpChannelState state;
  xXmpStartSound(state, info.xmpHeaderByte);
  int16_t out[kLayer2FrameSamples];
  const uint32_t frame = info.format.blockAlign;
  for (uint32_t at = 0, frames = 0; at < info.dataLength && frames < 64; at += frame, ++frames) {
    const uint32_t left = info.dataLength - at;
    std::vector<uint8_t> piece(resource.begin() + info.dataOffset + at,
                               resource.begin() + info.dataOffset + at + (left < frame ? left : frame));
    xDecodeXmpFrame(state, piece.data(), uint32_t(piece.size()), out);
  }
  // Whole frames with any header, as the decoder itself takes them.
  Layer2Synthesis synthesis;
  Layer2Decoder::decodeFrame(data, size, synthesis, out);
  return 0;
}
