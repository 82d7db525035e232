#pragma once
// The SWF ADPCM codec: IMA ADPCM steps with 2- to 5-bit codes, in packets of
// 4096 frames that each start with a 16-bit sample and a 6-bit step index per
// channel. Bits are read most significant first from a 32-bit bit buffer;
// the code size (2 bits) leads the data.

#include "vimbo/sound/sound_decoder.h"

namespace vimbo {

class AdpcmSoundDecoder : public SoundDecoder {
 public:
  void Setup(const SoundRecord& sound, bool reset) override;
  void Decompress(uint8_t* destination, int32_t frames) override;

  // Bits per code once the first call after Setup has read them (0 before).
  int BitsPerCode() const { return bitsPerCode_; }

 private:
  void Fill();
  uint32_t ReadBits(int count);
  void SkipBits(int64_t count);
  template <int Channels>
  void DecodeFrames(int16_t* out, int32_t frames);
  void DecodeCode(int channel, uint32_t code);

  const uint8_t* data_ = nullptr;
  const uint8_t* end_ = nullptr;
  bool stereo_ = false;
  int bitsPerCode_ = 0;
  int32_t sample_[2] = {};
  int32_t stepIndex_[2] = {};
  int64_t frame_ = 0;
  uint32_t bitBuffer_ = 0;
  int bitCount_ = 0;
  // The data ran out in the middle of a field: the rest of the sound is silence.
  bool exhausted_ = false;
};

}  // namespace vimbo
