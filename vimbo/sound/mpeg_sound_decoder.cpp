#include "vimbo/sound/mpeg_sound_decoder.h"

#include <algorithm>
#include <cstring>

#include "vimbo/sound/mpeg_frame_header.h"
#include "vimbo/sound/sound_format.h"

namespace vimbo {

MpegSoundDecoder::MpegSoundDecoder(int channels) : mpeg_(MpegAudio::Create(channels)), frameBytes_(2 * channels) {}

MpegSoundDecoder::~MpegSoundDecoder() { MpegAudio::Destroy(mpeg_); }

void MpegSoundDecoder::Setup(const SoundRecord& sound, bool reset) {
  if (SoundCodec(sound.format) != kCodecMp3) return;
  data_ = sound.data;
  length_ = data_ ? std::max<int32_t>(sound.length, 0) : 0;
  inputPosition_ = 0;
  latencySeek_ = sound.latencySeek;
  // PCM decoded past the end of the last block is the start of this one
  // (the decoder fills its buffer across block boundaries), so it is kept
  // unless the stream starts over.
  if (reset) {
    pcmLength_ = pcmPosition_ = 0;
    if (mpeg_) mpeg_->Reset();
  }
  Decompress(nullptr, latencySeek_);
}

void MpegSoundDecoder::Silence(uint8_t* destination, int64_t bytes) {
  if (destination && bytes > 0) std::memset(destination, 0, static_cast<size_t>(bytes));
}

void MpegSoundDecoder::Take(uint8_t*& destination, int64_t& bytes) {
  int64_t k = std::min<int64_t>(bytes, pcmLength_ - pcmPosition_);
  if (k <= 0) return;
  if (destination) {
    std::memcpy(destination, pcm_ + pcmPosition_, static_cast<size_t>(k));
    destination += k;
  }
  pcmPosition_ += static_cast<int32_t>(k);
  bytes -= k;
  if (pcmPosition_ == pcmLength_) pcmLength_ = pcmPosition_ = 0;
}

int64_t MpegSoundDecoder::SkipFrames(int64_t bytes) {
  int64_t skipped = 0;
  while (length_ - inputPosition_ >= 4) {
    const uint8_t* p = data_ + inputPosition_;
    uint32_t word = (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
    MpegFrameInfo frame;
    if (!ParseMpegFrameHeader(word, &frame)) break;
    // Keep the frames the decoder needs to settle before the target.
    if (int64_t{frame.samples} + latencySeek_ >= (bytes - skipped) / frameBytes_) break;
    if (frame.bytes > length_ - inputPosition_) break;
    inputPosition_ += frame.bytes;
    skipped += int64_t{frame.samples} * frameBytes_;
  }
  return skipped;
}

void MpegSoundDecoder::Decompress(uint8_t* destination, int32_t frames) {
  if (frames <= 0) return;
  int64_t bytes = int64_t{frames} * frameBytes_;
  Take(destination, bytes);
  if (bytes <= 0) return;
  if (!mpeg_) {
    Silence(destination, bytes);
    return;
  }
  // Whatever ends the sound early leaves the rest of the request silent:
  // the destination is a reused scratch buffer that still holds an earlier mix.
  while (bytes > 0) {
    size_t produced = 0;
    MpegStatus status = mpeg_->Decode(pcm_, kPcmBytes, &produced);
    switch (status) {
      case MpegStatus::Output:
        if (produced == 0) {
          mpeg_->EndOfInput();
          Silence(destination, bytes);
          return;
        }
        pcmLength_ = static_cast<int32_t>(produced);
        pcmPosition_ = 0;
        Take(destination, bytes);
        break;
      case MpegStatus::NeedMore: {
        if (!destination) bytes -= SkipFrames(bytes);
        if (bytes <= 0) return;
        int space = mpeg_->InputSpace();
        if (space <= 0) {
          mpeg_->EndOfInput();
          Silence(destination, bytes);
          return;
        }
        // Out of data (a stream block ends where the next one goes on, so
        // input is not ended here): the rest of the request is silence.
        int used = mpeg_->Feed(data_ + inputPosition_, std::min(length_ - inputPosition_, space));
        if (used <= 0) {
          Silence(destination, bytes);
          return;
        }
        inputPosition_ += used;
        break;
      }
      case MpegStatus::SyncLost:
        mpeg_->EndOfInput();
        Silence(destination, bytes);
        return;
      case MpegStatus::End:
        mpeg_->EndOfInput();
        Silence(destination, bytes);
        return;
      case MpegStatus::Error:
        MpegAudio::Destroy(mpeg_);
        mpeg_ = nullptr;
        Silence(destination, bytes);
        return;
    }
  }
}

}  // namespace vimbo
