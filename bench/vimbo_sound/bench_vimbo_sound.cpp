// The movie player's sound against its peers, in one run, peers in-process:
// ADPCM decoding against libavcodec's adpcm_swf decoder on the same packets
// (goal: at most 1.0x), MP3 through the player's decoder adapter against
// libmpg123 decoding the same bytes directly (goal: at most 1.1x), and the
// mixer summing 8 channels for one second of output, reported as the share of
// one core (its "peer" is one second of real time). Each case times both
// sides in turn (BenchMedians.h) and checks that they made the same samples.
#include <mpg123.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "FfmpegDecoder.h"
#include "BenchMedians.h"
#include "plat/waveout.h"
#include "vimbo/sound/adpcm_sound_decoder.h"
#include "vimbo/sound/mpeg_sound_decoder.h"
#include "vimbo/sound/sound_mixer.h"

namespace {

constexpr int kPackets = 64;  // 4096 frames each: 12 s at 22050 Hz

// Packets of random 4-bit codes laid out as the format describes (code size,
// a 16-bit sample and a 6-bit index, then codes), as FLV carries them.
std::vector<std::vector<uint8_t>> AdpcmPackets() {
  std::mt19937 random(11);
  std::vector<std::vector<uint8_t>> packets;
  for (int p = 0; p < kPackets; ++p) {
    std::vector<uint8_t> out;
    uint64_t buffer = 0;
    int count = 0;
    auto put = [&](uint32_t v, int n) {
      buffer = (buffer << n) | (v & ((1u << n) - 1));
      count += n;
      while (count >= 8) {
        out.push_back(static_cast<uint8_t>(buffer >> (count - 8)));
        count -= 8;
      }
    };
    put(2, 2);
    put(random() & 0xFFFF, 16);
    put(random() % 89, 6);
    for (int i = 1; i < 4096; ++i) put(random(), 4);
    if (count) put(0, 8 - count);
    packets.push_back(out);
  }
  return packets;
}

void adpcm_vs_ffmpeg_adpcm_swf(benchmark::State& state) {
  static const auto packets = AdpcmPackets();
  soundbench::FfmpegDecoder peer(AV_CODEC_ID_ADPCM_SWF, 22050);
  if (!peer.ok()) return state.SkipWithError("libavcodec has no adpcm_swf decoder");
  std::vector<int16_t> ours(4096), theirs;
  vimbo::AdpcmSoundDecoder decoder;
  vimbo::SoundRecord sound;
  sound.format = 0x1A;
  // Same samples first.
  for (const auto& p : packets) {
    sound.data = p.data();
    sound.length = static_cast<int32_t>(p.size());
    decoder.Setup(sound, true);
    decoder.Decompress(reinterpret_cast<uint8_t*>(ours.data()), 4096);
    theirs.clear();
    peer.decode(p.data(), static_cast<int>(p.size()), &theirs);
    if (theirs != ours) return state.SkipWithError("the decoders differ");
  }
  zevbench::Stopwatch oursTime, peerTime;
  for (auto _ : state) {
    oursTime.time([&] {
      for (const auto& p : packets) {
        sound.data = p.data();
        sound.length = static_cast<int32_t>(p.size());
        decoder.Setup(sound, true);
        decoder.Decompress(reinterpret_cast<uint8_t*>(ours.data()), 4096);
      }
      benchmark::DoNotOptimize(ours.data());
    });
    peerTime.time([&] {
      int64_t samples = 0;
      for (const auto& p : packets) samples += peer.decode(p.data(), static_cast<int>(p.size()));
      benchmark::DoNotOptimize(samples);
    });
  }
  zevbench::reportPair(state, oursTime, peerTime, 1.0);
}

// 20 s of stereo MP3 made once by sox and lame in a private folder.
const std::vector<uint8_t>& Mp3Data() {
  static const std::vector<uint8_t> data = [] {
    char folder[] = "/tmp/zev-bench-mp3-XXXXXX";
    std::vector<uint8_t> bytes;
    if (!mkdtemp(folder)) return bytes;
    const std::string f = folder;
    const std::string command = "sox -n -r 44100 -c 2 -b 16 " + f + "/in.wav synth 20 sine 200-4000 sine 440 vol 0.7 && "
                                "lame --silent -b 128 " + f + "/in.wav " + f + "/out.mp3";
    if (std::system(command.c_str()) == 0) {
      std::ifstream in(f + "/out.mp3", std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::filesystem::remove_all(f);
    return bytes;
  }();
  return data;
}

// libmpg123's best path: one handle, the whole stream fed at once, read in 8192-byte pieces.
size_t DecodeDirectly(mpg123_handle* handle, const std::vector<uint8_t>& mp3, std::vector<int16_t>* keep) {
  mpg123_open_feed(handle);
  mpg123_feed(handle, mp3.data(), mp3.size());
  uint8_t pcm[8192];
  size_t total = 0;
  for (;;) {
    size_t done = 0;
    int r = mpg123_read(handle, pcm, sizeof pcm, &done);
    if (keep) keep->insert(keep->end(), reinterpret_cast<int16_t*>(pcm), reinterpret_cast<int16_t*>(pcm + done));
    total += done;
    if (r == MPG123_NEW_FORMAT || (r == MPG123_OK && done > 0)) continue;
    break;
  }
  return total;
}

void mp3_adapter_vs_libmpg123(benchmark::State& state) {
  const std::vector<uint8_t>& mp3 = Mp3Data();
  if (mp3.empty()) return state.SkipWithError("sox or lame missing");
  mpg123_init();
  mpg123_handle* handle = mpg123_new(nullptr, nullptr);
  mpg123_param(handle, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0);
  mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  mpg123_format_none(handle);
  const long* rates = nullptr;
  size_t count = 0;
  mpg123_rates(&rates, &count);
  for (size_t i = 0; i < count; ++i) mpg123_format(handle, rates[i], MPG123_STEREO, MPG123_ENC_SIGNED_16);
  std::vector<int16_t> theirs;
  DecodeDirectly(handle, mp3, &theirs);
  const int32_t frames = static_cast<int32_t>(theirs.size() / 2);
  vimbo::SoundRecord sound;
  sound.format = 0x2F;
  sound.data = mp3.data();
  sound.length = static_cast<int32_t>(mp3.size());
  auto* decoder = new vimbo::MpegSoundDecoder(2);
  std::vector<int16_t> ours(theirs.size());
  decoder->Setup(sound, true);
  decoder->Decompress(reinterpret_cast<uint8_t*>(ours.data()), frames);
  if (ours != theirs) {
    delete decoder;
    mpg123_delete(handle);
    return state.SkipWithError("the adapter's samples differ from libmpg123's");
  }
  zevbench::Stopwatch oursTime, peerTime;
  for (auto _ : state) {
    oursTime.time([&] {
      decoder->Setup(sound, true);
      // In the mixer's steps: a buffer's worth (1024 frames at 22 kHz is 2048 at 44.1 kHz) at a time.
      for (int32_t at = 0; at < frames; at += 2048)
        decoder->Decompress(reinterpret_cast<uint8_t*>(ours.data() + 2 * at), std::min(2048, frames - at));
      benchmark::DoNotOptimize(ours.data());
    });
    peerTime.time([&] { benchmark::DoNotOptimize(DecodeDirectly(handle, mp3, nullptr)); });
  }
  delete decoder;
  mpg123_delete(handle);
  zevbench::reportPair(state, oursTime, peerTime, 1.1);
}

class NoTimer : public vimbo::MixerTimer {
 public:
  uint32_t Start(uint32_t, uint32_t, vimbo::SoundMixer*) override { return 1; }
  void Stop(uint32_t) override {}
};

void mix_8_channels_one_second(benchmark::State& state) {
  plat::setNullAudioDevices({plat::defaultNullAudioDevice()});
  NoTimer timer;
  vimbo::SoundMixer mixer(&timer);
  mixer.Init();
  // Eight sounds of differing formats (11 and 22 kHz, 8 and 16 bits, mono and
  // stereo), each with an envelope, looping for as long as the case runs.
  std::mt19937 random(5);
  std::vector<std::vector<uint8_t>> data(8, std::vector<uint8_t>(44100 * 2));
  for (auto& d : data)
    for (auto& b : d) b = static_cast<uint8_t>(random());
  const uint8_t formats[8] = {0x06, 0x0A, 0x0B, 0x04, 0x38, 0x3A, 0x07, 0x3B};
  for (int i = 0; i < 8; ++i) {
    vimbo::SoundChannel* channel = vimbo::SoundChannel::Create();
    channel->sound.format = formats[i];
    channel->sound.data = data[i].data();
    channel->sound.length = static_cast<int32_t>(data[i].size());
    channel->sound.sampleCount = 20000;
    channel->soundKey = &data[i];
    channel->loops = 65535;
    channel->envelopeCount = 2;
    channel->envelope[0] = {0, 0, 32768};
    channel->envelope[1] = {44100 * 1000, 32768, 0};
    mixer.StartChannel(channel);
    channel->Release();
  }
  std::vector<uint8_t> out(8192);
  const int mixes = (22050 + 1023) / 1024;  // one second of output
  zevbench::Stopwatch oursTime, second;
  for (auto _ : state) {
    oursTime.time([&] {
      for (int m = 0; m < mixes; ++m) mixer.MixInto(0, out.data());
      benchmark::DoNotOptimize(out.data());
    });
  }
  mixer.Shutdown();
  const double n = double(state.iterations());
  state.counters["ours_us"] = oursTime.seconds() / n * 1e6;
  state.counters["peer_us"] = 1e6;
  state.counters["ratio"] = oursTime.seconds() / n;  // share of one core
  state.counters["goal"] = zevbench::kNoGoal;
}

}  // namespace

BENCHMARK(adpcm_vs_ffmpeg_adpcm_swf)->Apply(zevbench::repeatedPair);
BENCHMARK(mp3_adapter_vs_libmpg123)->Apply(zevbench::repeatedPair);
BENCHMARK(mix_8_channels_one_second)->Apply(zevbench::repeatedPair);

int main(int argc, char** argv) {
  setenv("ZEV_AUDIO", "null", 1);
  return zevbench::runWithPeerMedians(argc, argv, "peer");
}
