#pragma once
// One libavcodec audio decoder, opened once and flushed between passes, so
// the timed loops measure decoding only.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
}

#include <cmath>
#include <cstdint>
#include <vector>

namespace soundbench {

class FfmpegDecoder {
 public:
  // By codec id, or by decoder name when `name` is given ("mp2float").
  FfmpegDecoder(AVCodecID id, int rate, int blockAlign = 0, const char* option = nullptr, const char* value = nullptr,
                const char* name = nullptr) {
    av_log_set_level(AV_LOG_QUIET);
    const AVCodec* codec = name ? avcodec_find_decoder_by_name(name) : avcodec_find_decoder(id);
    if (!codec) return;
    context_ = avcodec_alloc_context3(codec);
    context_->sample_rate = rate;
    av_channel_layout_default(&context_->ch_layout, 1);
    context_->block_align = blockAlign;
    AVDictionary* options = nullptr;
    if (option) av_dict_set(&options, option, value, 0);
    const int opened = avcodec_open2(context_, codec, &options);
    av_dict_free(&options);
    if (opened < 0) {
      avcodec_free_context(&context_);
      return;
    }
    packet_ = av_packet_alloc();
    frame_ = av_frame_alloc();
  }
  ~FfmpegDecoder() {
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    avcodec_free_context(&context_);
  }
  FfmpegDecoder(const FfmpegDecoder&) = delete;
  FfmpegDecoder& operator=(const FfmpegDecoder&) = delete;

  bool ok() const { return context_ != nullptr; }

  // Back to the start of a stream.
  void flush() { avcodec_flush_buffers(context_); }

  // Decodes one packet; returns the samples made. When `keep` is given the
  // samples of the first channel are appended as 16-bit values, float output
  // converted as ffmpeg converts it to s16 (scaled by 32768, rounded, clipped).
  int64_t decode(const uint8_t* data, int size, std::vector<int16_t>* keep = nullptr) {
    packet_->data = const_cast<uint8_t*>(data);
    packet_->size = size;
    int64_t samples = 0;
    if (avcodec_send_packet(context_, packet_) < 0) return 0;
    while (avcodec_receive_frame(context_, frame_) == 0) {
      samples += frame_->nb_samples;
      if (keep) append(*keep);
    }
    return samples;
  }

 private:
  void append(std::vector<int16_t>& keep) const {
    const int n = frame_->nb_samples;
    if (frame_->format == AV_SAMPLE_FMT_S16 || frame_->format == AV_SAMPLE_FMT_S16P) {
      const int16_t* pcm = reinterpret_cast<const int16_t*>(frame_->data[0]);
      keep.insert(keep.end(), pcm, pcm + n);
    } else if (frame_->format == AV_SAMPLE_FMT_FLT || frame_->format == AV_SAMPLE_FMT_FLTP) {
      const float* pcm = reinterpret_cast<const float*>(frame_->data[0]);
      for (int i = 0; i < n; ++i) {
        const long value = std::lrintf(pcm[i] * 32768.0f);
        keep.push_back(int16_t(value > 32767 ? 32767 : value < -32768 ? -32768 : value));
      }
    }
  }

  AVCodecContext* context_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
};

}  // namespace soundbench
