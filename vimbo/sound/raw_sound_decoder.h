#pragma once
// Uncompressed sounds (codecs 0 and 3): 8-bit unsigned or 16-bit signed
// little-endian samples, copied frame by frame.

#include "vimbo/sound/sound_decoder.h"

namespace vimbo {

class RawSoundDecoder : public SoundDecoder {
 public:
  void Setup(const SoundRecord& sound, bool reset) override;
  void Decompress(uint8_t* destination, int32_t frames) override;

 private:
  const uint8_t* data_ = nullptr;
  int64_t length_ = 0;
  int frameBytes_ = 1;
  uint8_t silence_ = 128;
  int64_t position_ = 0;  // in frames
};

}  // namespace vimbo
