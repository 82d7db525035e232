/*
 * Chooses a parser from a sound's first bytes and hands it the whole resource; data with none of
 * the three tags goes to the WAVE reader, whose chunk checks decide.
 */
#include "duvo/media/decoders/SoundFormat.h"

#include <cstring>

#include "duvo/media/decoders/TsSound.h"
#include "duvo/media/decoders/WaveReader.h"
#include "duvo/media/decoders/XimaSound.h"
#include "duvo/media/decoders/XmpSound.h"

int32_t xParseSound(const uint8_t* data, uint32_t size, SoundInfo& info) {
  info = SoundInfo{};
  if (data == nullptr) return 0;
  if (size >= 3 && std::memcmp(data, "XMP", 3) == 0) return xParseXmp(data, size, info);
  if (size >= 2 && std::memcmp(data, "TS", 2) == 0) return xParseTs(data, size, info);
  if (size >= 4 && std::memcmp(data, "XIMA", 4) == 0) return xParseXima(data, size, info);
  return xReadWave(data, size, info);
}

int32_t xSoundDataLength(const uint8_t* data, uint32_t size) {
  SoundInfo info;
  return xParseSound(data, size, info);
}

uint32_t xSoundSamplesToMilliseconds(uint32_t samples) {
  // 2972 / 65536 is just under 1000 / 22050, so 22050 samples give 999, not 1000.
  return uint32_t((uint64_t(samples) * 2972u) >> 16);
}
