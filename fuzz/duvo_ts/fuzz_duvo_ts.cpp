// A "TS" resource as the mixer takes it: parsed with its real size, then
// decoded frame by frame with each frame's own size cut to the data left.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "duvo/media/decoders/SoundFormat.h"
#include "duvo/media/decoders/TsSound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> resource(size + 2);
  std::memcpy(resource.data(), "TS", 2);
  if (size) std::memcpy(resource.data() + 2, data, size);
  SoundInfo info;
  // Fuzzed headers rarely state a usable length: when they do not, decode the rest anyway.
  if (xParseSound(resource.data(), uint32_t(resource.size()), info) == 0) {
    if (resource.size() <= 10) return 0;
    info.dataOffset = 10;
    info.dataLength = uint32_t(resource.size() - 10);
  }
  if (info.dataOffset + info.dataLength > resource.size()) __builtin_trap();
  xTsSetup();
  TsChannelState state;
  xTsStartSound(state);
  int16_t out[kTsMaxFrameSamples];
  uint32_t at = 0;
  for (int frames = 0; at < info.dataLength && frames < 400; ++frames) {
    const uint8_t* frame = resource.data() + info.dataOffset + at;
    uint32_t bytes = xTsFrameBytes(frame[0]);
    if (bytes > info.dataLength - at) bytes = info.dataLength - at;
    std::vector<uint8_t> piece(frame, frame + bytes);
    const int n = xDecodeTsFrame(state, piece.data(), bytes, out);
    if (n < 661 || n > kTsMaxFrameSamples) __builtin_trap();
    at += bytes;
  }
  return 0;
}
