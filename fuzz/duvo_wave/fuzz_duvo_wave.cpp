// Any resource through format recognition (RIFF WAVE walks above all): the
// data it reports must lie inside the resource, and the walk must end.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "duvo/media/decoders/SoundFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> resource(data, data + size);
  SoundInfo info;
  const int32_t length = xParseSound(resource.data(), uint32_t(resource.size()), info);
  if (length < 0) __builtin_trap();
  if (length > 0) {
    if (uint64_t(info.dataOffset) + info.dataLength > resource.size()) __builtin_trap();
    volatile uint8_t sink = 0;
    for (uint32_t i = 0; i < info.dataLength; ++i) sink = sink ^ resource[info.dataOffset + i];
  }
  return 0;
}
