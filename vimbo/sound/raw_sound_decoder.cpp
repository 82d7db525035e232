#include "vimbo/sound/raw_sound_decoder.h"

#include <algorithm>
#include <cstring>

#include "vimbo/sound/sound_format.h"

namespace vimbo {

void RawSoundDecoder::Setup(const SoundRecord& sound, bool) {
  data_ = sound.data;
  length_ = data_ ? std::max<int32_t>(sound.length, 0) : 0;
  frameBytes_ = SoundFrameBytes(sound.format);
  silence_ = SoundSilenceByte(sound.format);
  position_ = 0;
}

void RawSoundDecoder::Decompress(uint8_t* destination, int32_t frames) {
  if (frames <= 0) return;
  if (destination) {
    // Frames past the data's end are silence: a sample count larger than the
    // data never reads beyond it.
    int64_t start = position_ * frameBytes_;
    int64_t wanted = int64_t{frames} * frameBytes_;
    int64_t have = std::clamp<int64_t>(length_ - start, 0, wanted);
    if (have > 0) std::memcpy(destination, data_ + start, static_cast<size_t>(have));
    if (have < wanted) std::memset(destination + have, silence_, static_cast<size_t>(wanted - have));
  }
  position_ += frames;
}

}  // namespace vimbo
