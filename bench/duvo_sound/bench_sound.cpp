// Each sound decoder against ffmpeg's decoder of the same stream, in one run:
// - XMP: Layer II frames (ffmpeg's mp2 encoder, 64 kbit/s) against its mp2 decoder;
// - TS: G.723.1 frames (ffmpeg's encoder) decoded and resampled to 22050 Hz,
//   against its g723_1 decoder (8000 Hz out, no resampling); and the 8000 Hz
//   decoding alone, the same work as its decoder, checked to give the same
//   samples;
// - XIMA: blocks made by soundpack against ffmpeg's QuickTime IMA decoder,
//   which takes the same 34-byte block layout.
// Counters give each decoder's speed as a multiple of real time; the ratio
// lines print ours / ffmpeg (time per stream; lower is better).

#include <benchmark/benchmark.h>

#include "RatioMain.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
}

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "duvo/media/decoders/G7231Decoder.h"
#include "duvo/media/decoders/SoundFormat.h"
#include "duvo/media/decoders/TsSound.h"
#include "duvo/media/decoders/XimaSound.h"
#include "duvo/media/decoders/XmpSound.h"
#include "tools/soundpack/SoundPacker.h"

namespace {

using soundpack::Bytes;

struct Streams {
  Bytes mp2, xmp, g723, ts, xima;
  std::vector<int16_t> pcm22k;
  bool ok = false;
};

const Streams& streams() {
  static const Streams s = [] {
    Streams out;
    char folder[] = "/tmp/zev-bench-sound-XXXXXX";
    if (!mkdtemp(folder)) return out;
    const std::string dir = folder;
    const std::string cmd = "cd " + dir +
                            " && sox -n -r 22050 -c 1 -b 16 music.wav synth 10 sine 100-6000 synth 10 sine mix 440 vol 0.8"
                            " && ffmpeg -v error -y -i music.wav -c:a mp2 -b:a 64k music.mp2"
                            " && ffmpeg -v error -y -i music.wav -ar 8000 -c:a g723_1 -b:a 6300 -f g723_1 speech.g723";
    if (std::system(cmd.c_str()) != 0) return out;
    Bytes wave;
    soundpack::readFile(dir + "/music.mp2", out.mp2);
    soundpack::readFile(dir + "/speech.g723", out.g723);
    soundpack::readFile(dir + "/music.wav", wave);
    std::system(("rm -rf " + dir).c_str());
    out.pcm22k = soundpack::readWaveSamples(wave);
    out.xima = soundpack::packXima(out.pcm22k);
    out.ok = soundpack::packXmp(out.mp2, -1, out.xmp, nullptr) && soundpack::packTs(out.g723, -1, out.ts, nullptr);
    return out;
  }();
  return s;
}

void setRealtime(benchmark::State& state, double audioSeconds) {
  state.counters["xRealtime"] = benchmark::Counter(audioSeconds, benchmark::Counter::kIsIterationInvariantRate);
}

// ---- ours ----

void BM_OursXmp(benchmark::State& state) {
  const Streams& s = streams();
  if (!s.ok) return state.SkipWithError("no streams (sox, ffmpeg)");
  SoundInfo info;
  xParseSound(s.xmp.data(), uint32_t(s.xmp.size()), info);
  Layer2Decoder::setup();
  int16_t out[kLayer2FrameSamples];
  for (auto _ : state) {
    XmpChannelState channel;
    xXmpStartSound(channel, info.xmpHeaderByte);
    for (uint32_t at = 0; at + info.format.blockAlign <= info.dataLength; at += info.format.blockAlign)
      xDecodeXmpFrame(channel, s.xmp.data() + info.dataOffset + at, info.format.blockAlign, out);
    benchmark::DoNotOptimize(out[0]);
  }
  setRealtime(state, info.length / 22050.0);
}

void BM_OursTs(benchmark::State& state) {
  const Streams& s = streams();
  if (!s.ok) return state.SkipWithError("no streams (sox, ffmpeg)");
  SoundInfo info;
  xParseSound(s.ts.data(), uint32_t(s.ts.size()), info);
  int16_t out[kTsMaxFrameSamples];
  for (auto _ : state) {
    TsChannelState channel;
    xTsStartSound(channel);
    for (uint32_t at = 0; at < info.dataLength;) {
      const uint8_t* frame = s.ts.data() + info.dataOffset + at;
      const uint32_t bytes = xTsFrameBytes(frame[0]);
      xDecodeTsFrame(channel, frame, bytes, out);
      at += bytes;
    }
    benchmark::DoNotOptimize(out[0]);
  }
  setRealtime(state, info.length / 22050.0);
}

void BM_OursXima(benchmark::State& state) {
  const Streams& s = streams();
  if (!s.ok) return state.SkipWithError("no streams (sox, ffmpeg)");
  SoundInfo info;
  xParseSound(s.xima.data(), uint32_t(s.xima.size()), info);
  const auto table = ImaStepTable::create();
  int16_t out[kXimaBlockSamples];
  for (auto _ : state) {
    for (uint32_t at = 0; at < info.dataLength; at += kXimaBlockBytes)
      xDecodeXimaBlock(*table, s.xima.data() + info.dataOffset + at, kXimaBlockBytes, out);
    benchmark::DoNotOptimize(out[0]);
  }
  setRealtime(state, info.length / 22050.0);
}

// ---- ffmpeg ----

// Decodes packets with one libavcodec decoder; returns the samples made.
class FfmpegDecoder {
 public:
  FfmpegDecoder(AVCodecID id, int rate, int blockAlign = 0, const char* option = nullptr, const char* value = nullptr) {
    av_log_set_level(AV_LOG_QUIET);
    const AVCodec* codec = avcodec_find_decoder(id);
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
  bool ok() const { return context_ != nullptr; }
  // Appends the 16-bit samples (of the first channel) to `keep` when given.
  int64_t decode(const uint8_t* data, int size, std::vector<int16_t>* keep = nullptr) {
    packet_->data = const_cast<uint8_t*>(data);
    packet_->size = size;
    int64_t samples = 0;
    if (avcodec_send_packet(context_, packet_) < 0) return 0;
    while (avcodec_receive_frame(context_, frame_) == 0) {
      samples += frame_->nb_samples;
      if (keep && (frame_->format == AV_SAMPLE_FMT_S16 || frame_->format == AV_SAMPLE_FMT_S16P)) {
        const int16_t* pcm = reinterpret_cast<const int16_t*>(frame_->data[0]);
        keep->insert(keep->end(), pcm, pcm + frame_->nb_samples);
      }
    }
    return samples;
  }

 private:
  AVCodecContext* context_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
};

void BM_FfmpegXmp(benchmark::State& state) {
  const Streams& s = streams();
  if (!s.ok) return state.SkipWithError("no streams (sox, ffmpeg)");
  static const int rates[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
  std::vector<std::pair<size_t, int>> frames;
  for (size_t at = 0; at + 4 <= s.mp2.size();) {
    const int length = 144 * 1000 * rates[s.mp2[at + 2] >> 4] / 22050 + ((s.mp2[at + 2] >> 1) & 1);
    if (length <= 4 || at + size_t(length) > s.mp2.size()) break;
    frames.emplace_back(at, length);
    at += size_t(length);
  }
  int64_t samples = 0;
  for (auto _ : state) {
    FfmpegDecoder decoder(AV_CODEC_ID_MP2, 22050);
    if (!decoder.ok()) return state.SkipWithError("no mp2 decoder");
    samples = 0;
    for (auto [at, length] : frames) samples += decoder.decode(s.mp2.data() + at, length);
  }
  setRealtime(state, double(samples) / 22050.0);
}

void BM_FfmpegTs(benchmark::State& state) {
  const Streams& s = streams();
  if (!s.ok) return state.SkipWithError("no streams (sox, ffmpeg)");
  int64_t samples = 0;
  for (auto _ : state) {
    FfmpegDecoder decoder(AV_CODEC_ID_G723_1, 8000, 0, "postfilter", "0");  // the same work as ours
    if (!decoder.ok()) return state.SkipWithError("no g723_1 decoder");
    samples = 0;
    for (size_t at = 0; at + 24 <= s.g723.size(); at += 24) samples += decoder.decode(s.g723.data() + at, 24);
  }
  setRealtime(state, double(samples) / 8000.0);
}

// The 8000 Hz decoding alone: the same frames and work as BM_FfmpegTs,
// after checking that both give the same samples.
void BM_OursG7231(benchmark::State& state) {
  const Streams& s = streams();
  if (!s.ok) return state.SkipWithError("no streams (sox, ffmpeg)");
  auto decodeAll = [&](std::vector<int16_t>* keep) {
    G7231State decoder;
    G7231Decoder::reset(decoder);
    int16_t pcm[kG7231FrameSamples];
    for (size_t at = 0; at + 24 <= s.g723.size(); at += 24) {
      G7231Decoder::decodeFrame(decoder, s.g723.data() + at, 24, pcm);
      if (keep) keep->insert(keep->end(), pcm, pcm + kG7231FrameSamples);
    }
    benchmark::DoNotOptimize(pcm[0]);
  };
  std::vector<int16_t> ours, theirs;
  decodeAll(&ours);
  FfmpegDecoder peer(AV_CODEC_ID_G723_1, 8000, 0, "postfilter", "0");
  if (!peer.ok()) return state.SkipWithError("no g723_1 decoder");
  for (size_t at = 0; at + 24 <= s.g723.size(); at += 24) peer.decode(s.g723.data() + at, 24, &theirs);
  if (ours != theirs) return state.SkipWithError("the samples differ from ffmpeg's");
  for (auto _ : state) decodeAll(nullptr);
  setRealtime(state, double(ours.size()) / 8000.0);
}

void BM_FfmpegXima(benchmark::State& state) {
  const Streams& s = streams();
  if (!s.ok) return state.SkipWithError("no streams (sox, ffmpeg)");
  const int blocks = int((s.xima.size() - 8) / 34);
  int64_t samples = 0;
  for (auto _ : state) {
    FfmpegDecoder decoder(AV_CODEC_ID_ADPCM_IMA_QT, 22050, 34);
    if (!decoder.ok()) return state.SkipWithError("no adpcm_ima_qt decoder");
    samples = 0;
    for (int at = 0; at < blocks; ++at) samples += decoder.decode(s.xima.data() + 8 + at * 34, 34);
  }
  setRealtime(state, double(samples) / 22050.0);
}

}  // namespace

BENCHMARK(BM_OursXmp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FfmpegXmp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OursTs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FfmpegTs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OursG7231)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OursXima)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FfmpegXima)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  return zevbench::runWithRatios(argc, argv,
                                 {{"xmp_vs_ffmpeg_mp2", "BM_OursXmp", "BM_FfmpegXmp"},
                                  {"ts_vs_ffmpeg_g723_1", "BM_OursTs", "BM_FfmpegTs"},
                                  {"g723_1_decoder_vs_ffmpeg", "BM_OursG7231", "BM_FfmpegTs"},
                                  {"xima_vs_ffmpeg_ima_qt", "BM_OursXima", "BM_FfmpegXima"}});
}
