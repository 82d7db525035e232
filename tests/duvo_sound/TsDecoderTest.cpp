// "TS" speech: G.723.1 frames against ffmpeg's decoder (postfilter off), comfort
// noise from hand-made SID and untransmitted frames, and the 8 to 22.05 kHz resampler.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "SoundPeers.h"
#include "duvo/media/decoders/SoundFormat.h"
#include "duvo/media/decoders/TsSound.h"

namespace {

using soundpack::Bytes;

// Splits a raw G.723.1 stream into frames by their type bits.
std::vector<Bytes> framesOf(const Bytes& stream) {
  static const size_t sizes[4] = {24, 20, 4, 1};
  std::vector<Bytes> frames;
  for (size_t at = 0; at < stream.size();) {
    const size_t size = sizes[stream[at] & 3];
    if (at + size > stream.size()) break;
    frames.emplace_back(stream.begin() + long(at), stream.begin() + long(at + size));
    at += size;
  }
  return frames;
}

std::vector<int16_t> decode8k(const std::vector<Bytes>& frames) {
  G7231State state;
  G7231Decoder::reset(state);
  std::vector<int16_t> out;
  int16_t pcm[kG7231FrameSamples];
  for (const Bytes& frame : frames) {
    G7231Decoder::decodeFrame(state, frame.data(), uint32_t(frame.size()), pcm);
    out.insert(out.end(), pcm, pcm + kG7231FrameSamples);
  }
  return out;
}

std::vector<int16_t> ffmpegDecode(const std::string& stream, const std::string& name) {
  const std::string wav = name + "-ffmpeg.wav";
  if (!soundtest::run("ffmpeg -v error -y -postfilter 0 -f g723_1 -i " + stream + " -f wav " + wav)) return {};
  return soundtest::readWave(wav);
}

class TsAgainstFfmpeg : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(soundtest::ensureSpeechStream());
  }
};

TEST_F(TsAgainstFfmpeg, SpeechFramesMatchItsDecoder) {
  const std::vector<Bytes> frames = framesOf(soundtest::readBytes("speech.g723"));
  ASSERT_GT(frames.size(), 50u);
  const std::vector<int16_t> ours = decode8k(frames);
  const std::vector<int16_t> theirs = ffmpegDecode("speech.g723", "speech");
  ASSERT_EQ(theirs.size(), ours.size());
  EXPECT_EQ(soundtest::maxDifference(ours, theirs, ours.size()), 0);
  EXPECT_GT(soundtest::rms(ours), 1000.0);
}

TEST_F(TsAgainstFfmpeg, SilenceDescriptorAndUntransmittedFramesMakeComfortNoise) {
  std::vector<Bytes> frames = framesOf(soundtest::readBytes("speech.g723"));
  frames.resize(40);
  // SID: type 2, LSP indices 0x40/0x80/0x20, gain index 20; then 12 untransmitted
  // frames, a second SID with a lower gain, more untransmitted, and speech again.
  auto sid = [](uint8_t gain) {
    const uint32_t bits = 2u | (0x20u << 2) | (0x80u << 10) | (0x40u << 18) | (uint32_t(gain) << 26);
    return Bytes{uint8_t(bits), uint8_t(bits >> 8), uint8_t(bits >> 16), uint8_t(bits >> 24)};
  };
  std::vector<Bytes> stream(frames.begin(), frames.begin() + 20);
  stream.push_back(sid(20));
  for (int i = 0; i < 12; ++i) stream.push_back(Bytes{0x03});
  stream.push_back(sid(8));
  for (int i = 0; i < 6; ++i) stream.push_back(Bytes{0x03});
  for (int i = 0; i < 8; ++i) stream.push_back(Bytes{0x03});  // after speech: noise from the estimated gain
  stream.insert(stream.end(), frames.begin() + 20, frames.end());
  for (int i = 0; i < 5; ++i) stream.push_back(Bytes{0x03});
  Bytes joined;
  for (const Bytes& f : stream) joined.insert(joined.end(), f.begin(), f.end());
  ASSERT_TRUE(soundpack::writeFile(soundtest::pathOf("cng.g723"), joined));

  const std::vector<int16_t> ours = decode8k(stream);
  const std::vector<int16_t> theirs = ffmpegDecode("cng.g723", "cng");
  ASSERT_EQ(theirs.size(), ours.size());
  EXPECT_EQ(soundtest::maxDifference(ours, theirs, ours.size()), 0);
  // The noise is there and is quieter after the second descriptor's lower gain.
  const std::vector<int16_t> loud(ours.begin() + 21 * 240, ours.begin() + 33 * 240);
  const std::vector<int16_t> quiet(ours.begin() + 36 * 240, ours.begin() + 40 * 240);
  EXPECT_GT(soundtest::rms(loud), 20.0);
  EXPECT_LT(soundtest::rms(quiet), soundtest::rms(loud));
}

// Frames that cannot be decoded after speech are concealed as erased (at
// most three counted); after silence the comfort noise goes on instead.
struct ErasureCase {
  const char* name;
  Bytes frame;
  int16_t pastType;  // 0 speech, 1 silence descriptor
  int16_t erasedAfterFive;
  int16_t typeAfter;
};

Bytes forbiddenPitch() {
  Bytes bad(24, 0);
  bad[3] = uint8_t(124 << 2);  // bits 26-32: first pitch lag index
  bad[4] = uint8_t(124 >> 6);
  return bad;
}

Bytes forbiddenGain() {
  Bytes bad(24, 0);  // pitch indices 0 (lag 18 < 58: 85 gains), gain code 0x7FF -> 85
  bad[5] = 0xF0;
  bad[6] = 0x7F;
  return bad;
}

class TsErasures : public ::testing::TestWithParam<ErasureCase> {};

TEST_P(TsErasures, AreConcealed) {
  const ErasureCase& c = GetParam();
  G7231State state;
  G7231Decoder::reset(state);
  state.pastFrameType = c.pastType;
  int16_t pcm[kG7231FrameSamples];
  for (int i = 0; i < 5; ++i) G7231Decoder::decodeFrame(state, c.frame.data(), uint32_t(c.frame.size()), pcm);
  EXPECT_EQ(state.erasedFrames, c.erasedAfterFive);
  EXPECT_EQ(state.pastFrameType, c.typeAfter);
}

INSTANTIATE_TEST_SUITE_P(Table, TsErasures,
                         ::testing::Values(ErasureCase{"pitchAfterSpeech", forbiddenPitch(), 0, 3, 0},
                                           ErasureCase{"gainAfterSpeech", forbiddenGain(), 0, 3, 0},
                                           ErasureCase{"lowRateAfterSpeech", Bytes(24, 0x01), 0, 3, 0},
                                           ErasureCase{"pitchAfterSilence", forbiddenPitch(), 1, 0, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// Resampling: 240 samples in, 661 or 662 out, phase carried over frames.
struct ResampleCase {
  const char* name;
  int16_t level;      // constant input
  int frames;
  int expectedTotal;  // samples out over all frames
  int16_t settled;    // output once the filter has settled
};

class TsResampler : public ::testing::TestWithParam<ResampleCase> {};

TEST_P(TsResampler, ConstantInputGivesScaledInvertedLevel) {
  const ResampleCase& c = GetParam();
  TsChannelState state;
  xTsStartSound(state);
  int16_t in[kG7231FrameSamples];
  for (int16_t& s : in) s = c.level;
  int16_t out[kTsMaxFrameSamples];
  int total = 0;
  int16_t last = 0;
  for (int f = 0; f < c.frames; ++f) {
    const int n = xTsResample(state, in, out);
    EXPECT_TRUE(n == 661 || n == 662) << n;
    total += n;
    last = out[n - 1];
  }
  EXPECT_EQ(total, c.expectedTotal);
  EXPECT_EQ(last, c.settled);
}

// cur = (x * -23036) >> 15 (floored); once settled y = cur and out = (32766 * cur) >> 15. A sound
// starting at phase 0 gives 662 samples from its first frame and 661 from the second.
INSTANTIATE_TEST_SUITE_P(
    Table, TsResampler,
    ::testing::Values(ResampleCase{"silence", 0, 2, 1323, 0},
                      ResampleCase{"positive", 10000, 1, 662, -7031},
                      ResampleCase{"negative", -10000, 2, 1323, 7029},
                      ResampleCase{"fullScale", 32767, 4, 2646, -23035},
                      ResampleCase{"mostNegative", -32768, 4, 2646, 23034}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TsSound, ParsedLengthIsCutToTheFramesPresent) {
  // 10 output samples from one untransmitted frame.
  Bytes ts{'T', 'S', 0, 0, 0, 10, 0, 0, 0, 1, 0x03};
  SoundInfo info;
  EXPECT_EQ(xParseSound(ts.data(), uint32_t(ts.size()), info), 10);
  EXPECT_EQ(info.format.formatTag, kSoundFormatTs);
  EXPECT_EQ(info.dataOffset, 10u);
  EXPECT_EQ(info.dataLength, 1u);
  // A frame-data length beyond the resource is cut to it, and so is the count.
  Bytes lying{'T', 'S', 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x03, 0x03};
  EXPECT_EQ(xParseSound(lying.data(), uint32_t(lying.size()), info), 2 * kTsMaxFrameSamples);
  EXPECT_EQ(info.dataLength, 2u);
}

TEST(TsSound, ChannelsInterleavedFrameByFrameDecodeAsAlone) {
  ASSERT_TRUE(soundtest::ensureSpeechStream());
  const std::vector<Bytes> frames = framesOf(soundtest::readBytes("speech.g723"));
  ASSERT_GE(frames.size(), 20u);
  auto alone = [&](size_t first) {
    TsChannelState state;
    xTsStartSound(state);
    std::vector<int16_t> out;
    int16_t pcm[kTsMaxFrameSamples];
    for (size_t i = first; i < first + 10; ++i) {
      const int n = xDecodeTsFrame(state, frames[i].data(), uint32_t(frames[i].size()), pcm);
      out.insert(out.end(), pcm, pcm + n);
    }
    return out;
  };
  TsChannelState a, b;
  xTsStartSound(a);
  xTsStartSound(b);
  std::vector<int16_t> outA, outB;
  int16_t pcm[kTsMaxFrameSamples];
  for (size_t i = 0; i < 10; ++i) {
    int n = xDecodeTsFrame(a, frames[i].data(), 24, pcm);
    outA.insert(outA.end(), pcm, pcm + n);
    n = xDecodeTsFrame(b, frames[i + 5].data(), 24, pcm);
    outB.insert(outB.end(), pcm, pcm + n);
  }
  EXPECT_EQ(outA, alone(0));
  EXPECT_EQ(outB, alone(5));
}

}  // namespace
