#pragma once
// MP3 sounds: compressed bytes fed to the MPEG audio decoder as it asks for
// them, its PCM kept in an 8192-byte buffer inside the object so that no call
// allocates. Skipping passes over whole frames by their headers before it
// feeds them, so a far skip costs little decoding.

#include "vimbo/sound/mpeg_audio.h"
#include "vimbo/sound/sound_decoder.h"

namespace vimbo {

class MpegSoundDecoder : public SoundDecoder {
 public:
  static constexpr int kPcmBytes = 8192;

  MpegSoundDecoder(int channels);
  ~MpegSoundDecoder() override;
  void Setup(const SoundRecord& sound, bool reset) override;
  void Decompress(uint8_t* destination, int32_t frames) override;

  // The MPEG decoder went (failed to be made, or an unexpected status): silence.
  bool Silent() const { return mpeg_ == nullptr; }

 private:
  // Moves PCM from the buffer to the destination (or drops it), up to `bytes`.
  void Take(uint8_t*& destination, int64_t& bytes);
  // Passes over whole frames at the input position while they lie before the
  // frames still to skip; returns the bytes of PCM they stood for.
  int64_t SkipFrames(int64_t bytes);
  static void Silence(uint8_t* destination, int64_t bytes);

  MpegAudio* mpeg_ = nullptr;
  const uint8_t* data_ = nullptr;
  int32_t length_ = 0;
  int32_t inputPosition_ = 0;
  int frameBytes_ = 2;
  int32_t latencySeek_ = 0;
  int32_t pcmLength_ = 0;
  int32_t pcmPosition_ = 0;
  uint8_t pcm_[kPcmBytes];
};

}  // namespace vimbo
