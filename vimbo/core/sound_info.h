#pragma once
// The SOUNDINFO record of a StartSound or button sound: what a sound channel
// takes from it.

#include <cstdint>

namespace vimbo {

struct SoundEnvelopePoint {
  uint32_t position = 0;  // in 44 kHz samples
  uint16_t left = 0;
  uint16_t right = 0;
};

struct SoundInfo {
  static constexpr int kMaxEnvelopePoints = 8;
  uint32_t syncFlags = 0;  // bit 0 no multiple, bit 1 stop
  uint32_t inPoint = 0;
  uint32_t outPoint = 0;
  bool hasOutPoint = false;  // an out point of 0 then means none is played
  uint16_t loopCount = 0;
  int envelopeCount = 0;  // points kept, at most kMaxEnvelopePoints (the first ones)
  SoundEnvelopePoint envelope[kMaxEnvelopePoints];
};

}  // namespace vimbo
