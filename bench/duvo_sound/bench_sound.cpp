// Each sound decoder against ffmpeg's decoder of the same stream, both timed
// in turn inside one loop (BenchMedians.h), each case repeated five times:
// - XMP: Layer II frames (ffmpeg's mp2 encoder, 64 kbit/s) against its mp2
//   decoder (fixed point) and its mp2float decoder, one frame per packet as
//   its parser hands them; both must agree with ours within 2 LSB (they
//   compute the same standard decoding, not the same roundings);
// - TS: G.723.1 frames (ffmpeg's encoder) decoded and resampled to 22050 Hz,
//   against its g723_1 decoder (8000 Hz out, no resampling): not the same
//   work, so not compared; and the 8000 Hz decoding alone, the same work as
//   its decoder, checked to give the same samples;
// - XIMA: blocks made by soundpack against ffmpeg's QuickTime IMA decoder,
//   which takes the same 34-byte block layout and any number of blocks per
//   packet: it gets 1024 (its time per sample levels off from about 64 and
//   was lowest there). The two read a block header differently (ffmpeg
//   drops the step-index bits from the predictor and keeps the last
//   block's predictor when the new one is close), so the samples are
//   compared on blocks whose headers both read alike.
// Every ffmpeg decoder is opened once and flushed before each pass.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "FfmpegDecoder.h"
#include "BenchMedians.h"
#include "duvo/media/decoders/G7231Decoder.h"
#include "duvo/media/decoders/SoundFormat.h"
#include "duvo/media/decoders/TsSound.h"
#include "duvo/media/decoders/XimaSound.h"
#include "duvo/media/decoders/XmpSound.h"
#include "tools/soundpack/SoundPacker.h"

namespace {

using soundbench::FfmpegDecoder;
using zevbench::Stopwatch;
using soundpack::Bytes;

// Each decoder's goal against ffmpeg's: Layer II at most as slow; G.723.1 at
// half its time; IMA ADPCM, a table walk per sample, at a fifth.
constexpr double kLayer2Goal = 1.0;
constexpr double kG7231Goal = 0.5;
constexpr double kImaGoal = 0.2;
constexpr int kImaBlocksPerPacket = 1024;
constexpr int kLayer2Tolerance = 2;

struct Streams {
  Bytes mp2, xmp, g723, ts, xima, ximaAlike;
  std::vector<int16_t> pcm22k;
  bool ok = false;
};

// XIMA blocks whose headers ffmpeg and we read alike: step index 0, the
// predictor a multiple of 128 and far from where the last block ended (so
// ffmpeg starts afresh too), codes mostly small (so the step index stays
// low and no sample reaches the clipping, where the two differ by one).
Bytes alikeXima(int blocks) {
  Bytes out{'X', 'I', 'M', 'A', uint8_t(blocks >> 24), uint8_t(blocks >> 16), uint8_t(blocks >> 8), uint8_t(blocks)};
  uint32_t seed = 12345;
  auto random = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  for (int b = 0; b < blocks; ++b) {
    const int predictor = (b % 2 ? 4096 : -4096) + int(random() % 16) * 128;
    out.push_back(uint8_t(predictor >> 8));
    out.push_back(uint8_t(predictor));
    for (int i = 0; i < 32; ++i) {
      uint8_t codes = 0;
      for (int half = 0; half < 2; ++half) {
        const uint32_t r = random();
        const uint8_t magnitude = uint8_t(r % 8 == 0 ? 4 + (r >> 3) % 4 : (r >> 3) % 4);
        codes |= uint8_t((magnitude | ((r >> 5) & 8)) << (4 * half));
      }
      out.push_back(codes);
    }
  }
  return out;
}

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
    const bool made = std::system(cmd.c_str()) == 0;
    Bytes wave;
    soundpack::readFile(dir + "/music.mp2", out.mp2);
    soundpack::readFile(dir + "/speech.g723", out.g723);
    soundpack::readFile(dir + "/music.wav", wave);
    std::system(("rm -rf " + dir).c_str());
    if (!made) return out;
    out.pcm22k = soundpack::readWaveSamples(wave);
    out.xima = soundpack::packXima(out.pcm22k);
    out.ximaAlike = alikeXima(2000);
    out.ok = soundpack::packXmp(out.mp2, -1, out.xmp, nullptr) && soundpack::packTs(out.g723, -1, out.ts, nullptr);
    return out;
  }();
  return s;
}

// The pair's times and ratio, and our speed as a multiple of real time.
void report(benchmark::State& state, const Stopwatch& ours, const Stopwatch& peer, double audioSeconds, double goal) {
  zevbench::reportPair(state, ours, peer, goal);
  state.counters["ours_x_realtime"] = audioSeconds * double(state.iterations()) / ours.seconds();
}

int maxDifference(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
  int most = 0;
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) most = std::max(most, std::abs(a[i] - b[i]));
  return most;
}

// ---- XMP against mp2 and mp2float ----

void decodeXmp(const Bytes& xmp, std::vector<int16_t>* keep) {
  SoundInfo info;
  xParseSound(xmp.data(), uint32_t(xmp.size()), info);
  XmpChannelState channel;
  xXmpStartSound(channel, info.xmpHeaderByte);
  int16_t out[kLayer2FrameSamples];
  for (uint32_t at = 0; at + info.format.blockAlign <= info.dataLength; at += info.format.blockAlign) {
    xDecodeXmpFrame(channel, xmp.data() + info.dataOffset + at, info.format.blockAlign, out);
    if (keep) keep->insert(keep->end(), out, out + kLayer2FrameSamples);
  }
  benchmark::DoNotOptimize(out[0]);
}

// The frames of a Layer II stream at 22050 Hz: (offset, length).
std::vector<std::pair<size_t, int>> mp2Frames(const Bytes& mp2) {
  static const int rates[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
  std::vector<std::pair<size_t, int>> frames;
  for (size_t at = 0; at + 4 <= mp2.size();) {
    const int length = 144 * 1000 * rates[mp2[at + 2] >> 4] / 22050 + ((mp2[at + 2] >> 1) & 1);
    if (length <= 4 || at + size_t(length) > mp2.size()) break;
    frames.emplace_back(at, length);
    at += size_t(length);
  }
  return frames;
}

void xmpAgainst(benchmark::State& state, const char* decoderName) {
  const Streams& s = streams();
  if (!s.ok) return state.SkipWithError("no streams (sox, ffmpeg)");
  const auto frames = mp2Frames(s.mp2);
  FfmpegDecoder peer(AV_CODEC_ID_MP2, 22050, 0, nullptr, nullptr, decoderName);
  if (!peer.ok()) return state.SkipWithError("no ffmpeg decoder of that name");
  auto decodePeer = [&](std::vector<int16_t>* keep) {
    peer.flush();
    int64_t samples = 0;
    for (auto [at, length] : frames) samples += peer.decode(s.mp2.data() + at, length, keep);
    return samples;
  };
  std::vector<int16_t> ours, theirs;
  decodeXmp(s.xmp, &ours);
  decodePeer(&theirs);
  if (theirs.empty() || maxDifference(ours, theirs) > kLayer2Tolerance)
    return state.SkipWithError("the samples differ from ffmpeg's by more than 2");
  Stopwatch oursTime, peerTime;
  for (auto _ : state) {
    oursTime.time([&] { decodeXmp(s.xmp, nullptr); });
    peerTime.time([&] { benchmark::DoNotOptimize(decodePeer(nullptr)); });
  }
  report(state, oursTime, peerTime, double(ours.size()) / 22050.0, kLayer2Goal);
}

void xmp_vs_ffmpeg_mp2(benchmark::State& state) { xmpAgainst(state, "mp2"); }
void xmp_vs_ffmpeg_mp2float(benchmark::State& state) { xmpAgainst(state, "mp2float"); }

// ---- TS and G.723.1 against g723_1 ----

int64_t decodePeerG723(FfmpegDecoder& peer, const Bytes& g723, std::vector<int16_t>* keep) {
  int64_t samples = 0;
  for (size_t at = 0; at + 24 <= g723.size(); at += 24) samples += peer.decode(g723.data() + at, 24, keep);
  return samples;
}

void decodeTs(const Bytes& ts) {
  SoundInfo info;
  xParseSound(ts.data(), uint32_t(ts.size()), info);
  int16_t out[kTsMaxFrameSamples];
  TsChannelState channel;
  xTsStartSound(channel);
  for (uint32_t at = 0; at < info.dataLength;) {
    const uint8_t* frame = ts.data() + info.dataOffset + at;
    const uint32_t bytes = xTsFrameBytes(frame[0]);
    xDecodeTsFrame(channel, frame, bytes, out);
    at += bytes;
  }
  benchmark::DoNotOptimize(out[0]);
}

void decodeG7231(const Bytes& g723, std::vector<int16_t>* keep) {
  G7231State decoder;
  G7231Decoder::reset(decoder);
  int16_t pcm[kG7231FrameSamples];
  for (size_t at = 0; at + 24 <= g723.size(); at += 24) {
    G7231Decoder::decodeFrame(decoder, g723.data() + at, 24, pcm);
    if (keep) keep->insert(keep->end(), pcm, pcm + kG7231FrameSamples);
  }
  benchmark::DoNotOptimize(pcm[0]);
}

// Ours decodes and resamples to 22050 Hz, ffmpeg decodes only (postfilter
// off, as ours).
void ts_vs_ffmpeg_g723_1(benchmark::State& state) {
  const Streams& s = streams();
  if (!s.ok) return state.SkipWithError("no streams (sox, ffmpeg)");
  FfmpegDecoder peer(AV_CODEC_ID_G723_1, 8000, 0, "postfilter", "0");
  if (!peer.ok()) return state.SkipWithError("no g723_1 decoder");
  Stopwatch oursTime, peerTime;
  for (auto _ : state) {
    oursTime.time([&] { decodeTs(s.ts); });
    peerTime.time([&] {
      peer.flush();
      benchmark::DoNotOptimize(decodePeerG723(peer, s.g723, nullptr));
    });
  }
  // Not the same work (ours resamples too): reported without a goal.
  report(state, oursTime, peerTime, double(s.g723.size() / 24 * kG7231FrameSamples) / 8000.0, zevbench::kNoGoal);
}

// The 8000 Hz decoding alone: the same frames and work as ffmpeg's, after
// checking that both give the same samples (from a fresh decoder each).
void g723_1_decoder_vs_ffmpeg(benchmark::State& state) {
  const Streams& s = streams();
  if (!s.ok) return state.SkipWithError("no streams (sox, ffmpeg)");
  std::vector<int16_t> ours, theirs;
  decodeG7231(s.g723, &ours);
  {
    FfmpegDecoder fresh(AV_CODEC_ID_G723_1, 8000, 0, "postfilter", "0");
    if (!fresh.ok()) return state.SkipWithError("no g723_1 decoder");
    decodePeerG723(fresh, s.g723, &theirs);
  }
  if (ours != theirs) return state.SkipWithError("the samples differ from ffmpeg's");
  FfmpegDecoder peer(AV_CODEC_ID_G723_1, 8000, 0, "postfilter", "0");
  Stopwatch oursTime, peerTime;
  for (auto _ : state) {
    oursTime.time([&] { decodeG7231(s.g723, nullptr); });
    peerTime.time([&] {
      peer.flush();
      benchmark::DoNotOptimize(decodePeerG723(peer, s.g723, nullptr));
    });
  }
  report(state, oursTime, peerTime, double(ours.size()) / 8000.0, kG7231Goal);
}

// ---- XIMA against adpcm_ima_qt ----

void decodeXima(const ImaStepTable& table, const Bytes& xima, std::vector<int16_t>* keep) {
  SoundInfo info;
  xParseSound(xima.data(), uint32_t(xima.size()), info);
  int16_t out[kXimaBlockSamples];
  for (uint32_t at = 0; at < info.dataLength; at += kXimaBlockBytes) {
    xDecodeXimaBlock(table, xima.data() + info.dataOffset + at, kXimaBlockBytes, out);
    if (keep) keep->insert(keep->end(), out, out + kXimaBlockSamples);
  }
  benchmark::DoNotOptimize(out[0]);
}

int64_t decodePeerXima(FfmpegDecoder& peer, const Bytes& xima, std::vector<int16_t>* keep) {
  peer.flush();
  const int blocks = int((xima.size() - 8) / kXimaBlockBytes);
  int64_t samples = 0;
  for (int at = 0; at < blocks; at += kImaBlocksPerPacket) {
    const int count = std::min(kImaBlocksPerPacket, blocks - at);
    samples += peer.decode(xima.data() + 8 + at * kXimaBlockBytes, count * kXimaBlockBytes, keep);
  }
  return samples;
}

void xima_vs_ffmpeg_ima_qt(benchmark::State& state) {
  const Streams& s = streams();
  if (!s.ok) return state.SkipWithError("no streams (sox, ffmpeg)");
  const auto table = ImaStepTable::create();
  FfmpegDecoder peer(AV_CODEC_ID_ADPCM_IMA_QT, 22050, kXimaBlockBytes);
  if (!peer.ok()) return state.SkipWithError("no adpcm_ima_qt decoder");
  std::vector<int16_t> ours, theirs;
  decodeXima(*table, s.ximaAlike, &ours);
  decodePeerXima(peer, s.ximaAlike, &theirs);
  if (ours != theirs) return state.SkipWithError("the samples differ from ffmpeg's");
  Stopwatch oursTime, peerTime;
  for (auto _ : state) {
    oursTime.time([&] { decodeXima(*table, s.xima, nullptr); });
    peerTime.time([&] { benchmark::DoNotOptimize(decodePeerXima(peer, s.xima, nullptr)); });
  }
  report(state, oursTime, peerTime, double(s.pcm22k.size()) / 22050.0, kImaGoal);
}

}  // namespace

BENCHMARK(xmp_vs_ffmpeg_mp2)->Apply(zevbench::repeatedPair);
BENCHMARK(xmp_vs_ffmpeg_mp2float)->Apply(zevbench::repeatedPair);
BENCHMARK(ts_vs_ffmpeg_g723_1)->Apply(zevbench::repeatedPair);
BENCHMARK(g723_1_decoder_vs_ffmpeg)->Apply(zevbench::repeatedPair);
BENCHMARK(xima_vs_ffmpeg_ima_qt)->Apply(zevbench::repeatedPair);

int main(int argc, char** argv) { return zevbench::runWithPeerMedians(argc, argv, "ffmpeg"); }
