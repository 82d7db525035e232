#include "duvo/media/decoders/G7231Frame.h"

#include <cstring>

#include "duvo/media/decoders/G7231GainTables.h"

namespace g7231 {

namespace {

// Reads fields from a frame's 192 bits, least significant bit first.
class BitFields {
 public:
  BitFields(const uint8_t* bytes, uint32_t size) {
    std::memset(bytes_, 0, sizeof bytes_);
    if (size != 0) std::memcpy(bytes_, bytes, size < 24 ? size : 24);
  }

  uint32_t take(int bits) {
    uint32_t value = 0;
    for (int i = 0; i < bits; ++i, ++at_) value |= uint32_t((bytes_[at_ >> 3] >> (at_ & 7)) & 1) << i;
    return value;
  }

 private:
  uint8_t bytes_[24];
  int at_ = 0;
};

// Lag codes above 123 are forbidden: a frame carrying one is lost.
const uint32_t kLastLagCode = 123;

}  // namespace

bool unpackFrame(const uint8_t* bytes, uint32_t size, FrameParameters& frame) {
  BitFields bits(bytes, size);
  frame.type = FrameType(bits.take(2));
  if (frame.type == FrameType::Untransmitted) return true;
  frame.lspIndex = bits.take(24);
  if (frame.type == FrameType::SilenceDescriptor) {
    frame.sidGainCode = int16_t(bits.take(6));
    return true;
  }
  if (frame.type == FrameType::LowRate) return false;

  for (int half = 0; half < 2; ++half) {
    const uint32_t lag = bits.take(7);
    if (lag > kLastLagCode) return false;
    frame.openLoopLag[half] = int16_t(lag + kPitchMin);
    frame.subframe[2 * half].lagCode = 1;
    frame.subframe[2 * half + 1].lagCode = int16_t(bits.take(2));
  }

  for (int k = 0; k < kSubframes; ++k) {
    SubframeParameters& sub = frame.subframe[k];
    uint32_t gain = bits.take(12);
    uint32_t rows = 170;
    sub.diracTrain = 0;
    // Short lags use the smaller gain table and give its top bit to the pulse train.
    if (frame.openLoopLag[k >> 1] < kSubframeLength - 2) {
      sub.diracTrain = int16_t(gain >> 11);
      gain &= 0x7FF;
      rows = 85;
    }
    sub.adaptiveGain = int16_t(gain / kFixedGainLevels);
    sub.amplitude = int16_t(gain % kFixedGainLevels);
    if (uint32_t(sub.adaptiveGain) >= rows) return false;
  }

  for (int k = 0; k < kSubframes; ++k) frame.subframe[k].grid = int16_t(bits.take(1));
  bits.take(1);  // reserved

  // The high parts of the four position codes share 13 bits, in base 9 (a
  // first part above 8 makes a code beyond the table: no pulses).
  uint32_t high = bits.take(13);
  uint32_t part[kSubframes];
  part[0] = high / 810;
  high -= part[0] * 810;
  part[1] = high / 90;
  high -= part[1] * 90;
  part[2] = high / 9;
  part[3] = high - part[2] * 9;
  for (int k = 0; k < kSubframes; ++k) {
    const int lowBits = (k & 1) ? 14 : 16;
    frame.subframe[k].pulsePositions = int32_t((part[k] << lowBits) + bits.take(lowBits));
  }
  for (int k = 0; k < kSubframes; ++k) frame.subframe[k].pulseSigns = int16_t(bits.take((k & 1) ? 5 : 6));
  return true;
}

}  // namespace g7231
