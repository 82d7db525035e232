/*
 * Decodes ADPCM data to 16-bit PCM, or passes over it when Decompress gets no destination. Setup
 * only rewinds the state; the first Decompress reads the code size, which must come off the data
 * before any frame. DecodeFrames then tells packet headers from codes by frame_ alone, so whatever
 * moves the bit position by whole frames must move frame_ with it.
 */
#include "vimbo/sound/adpcm_sound_decoder.h"

#include <algorithm>
#include <cstring>

#include "vimbo/sound/adpcm_tables.h"
#include "vimbo/sound/sound_format.h"

namespace vimbo {

void AdpcmSoundDecoder::Setup(const SoundRecord& sound, bool) {
  stereo_ = SoundIsStereo(sound.format);
  data_ = sound.data;
  end_ = data_ ? data_ + std::max<int32_t>(sound.length, 0) : nullptr;
  bitsPerCode_ = 0;
  sample_[0] = sample_[1] = 0;
  stepIndex_[0] = stepIndex_[1] = 0;
  frame_ = 0;
  bitBuffer_ = 0;
  bitCount_ = 0;
  exhausted_ = false;
}

void AdpcmSoundDecoder::Fill() {
  // A byte is added only while at most 24 bits are held, so the unread bits never outgrow the
  // 32-bit buffer. Bits already read are shifted out at the top or masked off by ReadBits.
  while (bitCount_ <= 24 && data_ < end_) {
    bitBuffer_ = (bitBuffer_ << 8) | *data_++;
    bitCount_ += 8;
  }
}

uint32_t AdpcmSoundDecoder::ReadBits(int count) {
  if (bitCount_ < count) {
    Fill();
    // Nothing past the data's end is read: the sound goes silent there.
    if (bitCount_ < count) {
      exhausted_ = true;
      bitCount_ = 0;
      return 0;
    }
  }
  bitCount_ -= count;
  return (bitBuffer_ >> bitCount_) & ((uint32_t{1} << count) - 1);
}

void AdpcmSoundDecoder::SkipBits(int64_t count) {
  if (count > 32) {
    // Drain the buffered bits, advance whole bytes, then read the rest.
    count -= bitCount_;
    bitCount_ = 0;
    int64_t bytes = count >> 3;
    if (bytes > end_ - data_) {
      data_ = end_;
      exhausted_ = true;
      return;
    }
    data_ += bytes;
    count &= 7;
  }
  while (count > 0) {
    int n = static_cast<int>(std::min<int64_t>(count, 16));
    ReadBits(n);
    count -= n;
  }
}

// Each magnitude bit adds the step halved once more, and what is left of the step is added at the
// end. With 4-bit codes, index 8 and step 16, code 5 gives 16 + 4 + 2 = 22 and code 13 gives -22;
// both move the index to 12.
void AdpcmSoundDecoder::DecodeCode(int channel, uint32_t code) {
  const int bits = bitsPerCode_;
  const uint32_t signBit = uint32_t{1} << (bits - 1);
  int32_t step = kAdpcmStepTable[stepIndex_[channel]];
  int32_t diff = 0;
  for (uint32_t bit = signBit >> 1; bit; bit >>= 1) {
    if (code & bit) diff += step;
    step >>= 1;
  }
  diff += step;
  int32_t sample = sample_[channel] + ((code & signBit) ? -diff : diff);
  sample_[channel] = std::clamp(sample, -32768, 32767);
  int32_t index = stepIndex_[channel] + kAdpcmIndexTables[bits - 2][code & (signBit - 1)];
  // 88 is the last entry of the step table, so the next lookup stays inside it.
  stepIndex_[channel] = std::clamp(index, 0, 88);
}

template <int Channels>
void AdpcmSoundDecoder::DecodeFrames(int16_t* out, int32_t frames) {
  for (int32_t i = 0; i < frames; ++i) {
    if (exhausted_) {
      std::memset(out, 0, sizeof(int16_t) * Channels * static_cast<size_t>(frames - i));
      frame_ += frames - i;
      return;
    }
    // The mask works because the packet size is a power of two. A header frame outputs its stored
    // sample as it is and uses no code; its 6-bit index is at most 63, within the step table.
    if ((frame_ & (kAdpcmPacketFrames - 1)) == 0) {
      for (int c = 0; c < Channels; ++c) {
        sample_[c] = static_cast<int16_t>(ReadBits(16));
        stepIndex_[c] = static_cast<int32_t>(ReadBits(6));
      }
    } else {
      for (int c = 0; c < Channels; ++c) DecodeCode(c, ReadBits(bitsPerCode_));
    }
    // When the data end inside a stereo frame, both channels go silent, even if the first was
    // already decoded.
    for (int c = 0; c < Channels; ++c) *out++ = static_cast<int16_t>(exhausted_ ? 0 : sample_[c]);
    ++frame_;
  }
}

void AdpcmSoundDecoder::Decompress(uint8_t* destination, int32_t frames) {
  if (frames <= 0 || !data_) {
    if (destination && frames > 0) std::memset(destination, 0, static_cast<size_t>(frames) * (stereo_ ? 4 : 2));
    return;
  }
  // Zero marks the size as not yet read; the two bits give 2 to 5 bits per code.
  if (bitsPerCode_ == 0) bitsPerCode_ = 2 + static_cast<int>(ReadBits(2));
  const int channels = stereo_ ? 2 : 1;
  if (destination) {
    // The destination need not be aligned for 16-bit samples: decode through
    // an aligned scratch when it is not.
    if (reinterpret_cast<uintptr_t>(destination) % alignof(int16_t) == 0) {
      auto* out = reinterpret_cast<int16_t*>(destination);
      if (stereo_) DecodeFrames<2>(out, frames);
      else DecodeFrames<1>(out, frames);
      return;
    }
    int16_t scratch[1024];
    while (frames > 0) {
      int32_t k = std::min<int32_t>(frames, 1024 / channels);
      if (stereo_) DecodeFrames<2>(scratch, k);
      else DecodeFrames<1>(scratch, k);
      std::memcpy(destination, scratch, static_cast<size_t>(k) * channels * 2);
      destination += static_cast<size_t>(k) * channels * 2;
      frames -= k;
    }
    return;
  }
  // Whole packets' worth is skipped by bit count alone: a run of 4096 frames
  // from any starting frame holds one header (22 bits) and 4095 codes per
  // channel, so the packet phase stays as it was.
  int64_t groups = frames >> 12;
  if (groups > 0) {
    SkipBits(groups * (int64_t{4095} * bitsPerCode_ + 22) * channels);
    frame_ += groups * kAdpcmPacketFrames;
  }
  int32_t rest = frames & (kAdpcmPacketFrames - 1);
  int16_t scratch[1024];
  // The remainder is decoded even though nothing is kept, because later codes build on the sample
  // and step index it leaves. Skipping 10000 frames jumps 8192 and decodes 1808.
  while (rest > 0) {
    int32_t k = std::min<int32_t>(rest, 1024 / channels);
    if (stereo_) DecodeFrames<2>(scratch, k);
    else DecodeFrames<1>(scratch, k);
    rest -= k;
  }
}

}  // namespace vimbo
