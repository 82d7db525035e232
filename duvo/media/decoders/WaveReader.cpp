#include "duvo/media/decoders/WaveReader.h"

#include <cstring>

namespace {

uint32_t readLe32(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }
uint16_t readLe16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

}  // namespace

uint32_t xFindWaveChunk(const uint8_t* data, uint32_t size, uint32_t limit, uint32_t dataOffset,
                        const char tag[4], uint32_t* chunkSize) {
  // Offsets are 64-bit and bounded by the real size as well as the RIFF
  // limit, so a chunk size near 2^32 can neither wrap the walk back onto
  // itself nor step outside the resource.
  const uint64_t end = int64_t(limit) - 4;
  uint64_t offset = dataOffset;
  while (offset < end && limit >= 4) {
    if (offset < 8 || offset > size) return 0;
    const uint8_t* header = data + offset - 8;
    const uint32_t length = readLe32(header + 4);
    if (std::memcmp(header, tag, 4) == 0) {
      if (offset >= limit) return 0;
      if (chunkSize) *chunkSize = length;
      return uint32_t(offset);
    }
    offset += uint64_t(length) + 8;  // no pad byte after odd sizes
  }
  return 0;
}

int32_t xReadWave(const uint8_t* data, uint32_t size, SoundInfo& info) {
  info = SoundInfo{};
  if (size < 20) return 0;
  const uint32_t limit = readLe32(data + 4);
  uint32_t formatSize = 0;
  const uint32_t formatOffset = xFindWaveChunk(data, size, limit, 20, "fmt ", &formatSize);
  if (formatOffset == 0 || size - formatOffset < 16) return 0;
  const uint8_t* format = data + formatOffset;
  // Only the low bytes are tested, as the stored sounds have always been read.
  if (format[0] != 1 || format[2] != 1 || format[4] != 0x22 || format[12] != 2) return 0;
  uint32_t dataSize = 0;
  const uint32_t dataOffset = xFindWaveChunk(data, size, limit, formatOffset, "data", &dataSize);
  if (dataOffset == 0) return 0;
  // The stated data size is cut to the bytes the resource really holds.
  if (dataSize > size - dataOffset) dataSize = size - dataOffset;
  const uint32_t samples = dataSize / 2;
  if (samples == 0) return 0;
  info.length = int32_t(samples);
  info.format.formatTag = kSoundFormatPcm;
  info.format.channels = readLe16(format + 2);
  info.format.samplesPerSecond = readLe32(format + 4);
  info.format.bytesPerSecond = readLe32(format + 8);
  info.format.blockAlign = readLe16(format + 12);
  info.format.bitsPerSample = readLe16(format + 14);
  info.dataOffset = dataOffset;
  info.dataLength = samples * 2;
  return info.length;
}
