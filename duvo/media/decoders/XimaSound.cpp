#include "duvo/media/decoders/XimaSound.h"

int32_t xParseXima(const uint8_t* data, uint32_t size, SoundInfo& info) {
  info = SoundInfo{};
  if (size < 8) return 0;
  const uint32_t stated = (uint32_t(data[4]) << 24) | (uint32_t(data[5]) << 16) | (uint32_t(data[6]) << 8) | data[7];
  // Only whole blocks that are really there count; the stated count may lie.
  uint32_t blocks = (size - 8) / kXimaBlockBytes;
  if (stated < blocks) blocks = stated;
  // 64 samples per block must still fit the signed 32-bit length.
  if (blocks > 0x7FFFFFFFu / kXimaBlockSamples) blocks = 0x7FFFFFFFu / kXimaBlockSamples;
  if (blocks == 0) return 0;
  info.length = int32_t(blocks * kXimaBlockSamples);
  info.format.formatTag = kSoundFormatXima;
  info.format.channels = 1;
  info.format.samplesPerSecond = 22050;
  info.format.blockAlign = kXimaBlockBytes;
  info.format.bitsPerSample = 4;
  info.dataOffset = 8;
  info.dataLength = blocks * kXimaBlockBytes;
  return info.length;
}

int xDecodeXimaBlock(const ImaStepTable& table, const uint8_t* block, uint32_t bytes,
                     int16_t out[kXimaBlockSamples]) {
  if (bytes < 2) return 0;
  if (bytes > kXimaBlockBytes) bytes = kXimaBlockBytes;
  const uint16_t header = uint16_t((block[0] << 8) | block[1]);
  // The whole header is the predictor, step-index bits included.
  int32_t predictor = int16_t(header);
  // Seven bits can say up to 127: an index past the table's 88 is held at 88.
  int index = header & 0x7F;
  if (index > 88) index = 88;
  int produced = 0;
  for (uint32_t i = 2; i < bytes; ++i) {
    const int codes[2] = {block[i] & 0x0F, block[i] >> 4};
    for (int code : codes) {
      const int32_t delta = table.at(index, code).delta;
      index = ImaStepTable::NextIndex(index, code);
      predictor += delta;
      if (predictor > 32767) predictor = 32767;
      if (predictor < -32767) predictor = -32767;
      out[produced++] = int16_t(predictor);
    }
  }
  return produced;
}
