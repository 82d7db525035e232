// A "XIMA" resource: parsed with its real size and every block decoded; no
// sample may fall below -32767.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "duvo/media/decoders/SoundFormat.h"
#include "duvo/media/decoders/XimaSound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const auto table = ImaStepTable::create();
  std::vector<uint8_t> resource(size + 4);
  std::memcpy(resource.data(), "XIMA", 4);
  if (size) std::memcpy(resource.data() + 4, data, size);
  SoundInfo info;
  int16_t out[kXimaBlockSamples];
  if (xParseSound(resource.data(), uint32_t(resource.size()), info) != 0) {
    if (info.dataOffset + info.dataLength > resource.size()) __builtin_trap();
    for (uint32_t at = 0; at < info.dataLength; at += kXimaBlockBytes) {
      const int n = xDecodeXimaBlock(*table, resource.data() + info.dataOffset + at, kXimaBlockBytes, out);
      for (int i = 0; i < n; ++i)
        if (out[i] < -32767) __builtin_trap();
    }
  }
  // The raw input as one block of any size, short ones included.
  std::vector<uint8_t> block(data, data + (size < 40 ? size : 40));
  xDecodeXimaBlock(*table, block.data(), uint32_t(block.size()), out);
  return 0;
}
