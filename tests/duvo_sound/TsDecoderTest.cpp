// "TS" sounds: lost and cut frames, the 8 to 22.05 kHz resampler, parsing
// and channels decoding in turn. The decoder itself is checked against ffmpeg
// in G7231DecoderTest.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "G7231Splice.h"
#include "SoundPeers.h"
#include "duvo/media/decoders/SoundFormat.h"
#include "duvo/media/decoders/TsSound.h"

namespace {

using soundpack::Bytes;

std::vector<Bytes> fixtureFrames() {
  Bytes stream;
  soundpack::readFile(std::string(ZEV_SOUND_FIXTURES) + "/voice-en.g723", stream);
  return g7231splice::framesOf(stream);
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

// Frames that cannot be decoded after speech are concealed as lost (at most
// three counted); after silence the comfort noise goes on instead. A
// 5.3 kbit/s frame is one of them.
struct ErasureCase {
  const char* name;
  Bytes frame;
  G7231FrameKind past;
  int16_t erasedAfterFive;
  G7231FrameKind kindAfter;
};

Bytes speechFrame() { return fixtureFrames().at(30); }
Bytes lowRate() {
  Bytes f = speechFrame();
  f[0] = uint8_t((f[0] & ~3) | 1);
  return f;
}

void PrintTo(const ErasureCase& c, std::ostream* os) { *os << c.name; }

class TsErasures : public ::testing::TestWithParam<ErasureCase> {};

TEST_P(TsErasures, AreConcealed) {
  const ErasureCase& c = GetParam();
  ASSERT_EQ(c.frame.size(), 24u);
  G7231State state;
  G7231Decoder::reset(state);
  state.pastFrame = c.past;
  int16_t pcm[kG7231FrameSamples];
  for (int i = 0; i < 5; ++i) G7231Decoder::decodeFrame(state, c.frame.data(), uint32_t(c.frame.size()), pcm);
  EXPECT_EQ(state.erasedFrames, c.erasedAfterFive);
  EXPECT_EQ(state.pastFrame, c.kindAfter);
}

using Kind = G7231FrameKind;
INSTANTIATE_TEST_SUITE_P(
    Table, TsErasures,
    ::testing::Values(
        ErasureCase{"pitchAfterSpeech", g7231splice::withForbiddenLag(speechFrame(), 0, 124), Kind::Speech, 3, Kind::Speech},
        ErasureCase{"gainAfterSpeech", g7231splice::withGainBeyondTable(speechFrame(), 1, 7), Kind::Speech, 3,
                    Kind::Speech},
        ErasureCase{"lowRateAfterSpeech", lowRate(), Kind::Speech, 3, Kind::Speech},
        ErasureCase{"pitchAfterSilence", g7231splice::withForbiddenLag(speechFrame(), 1, 125), Kind::SilenceDescriptor,
                    0, Kind::Untransmitted},
        ErasureCase{"lowRateAfterSilence", lowRate(), Kind::Untransmitted, 0, Kind::Untransmitted}),
    [](const auto& info) { return std::string(info.param.name); });

// A 5.3 kbit/s frame sounds as any lost frame does, whatever it holds; a
// frame cut short decodes as if its missing bytes were zeros.
TEST(TsFrames, LowRateFrameIsALostFrameAndCutFramesReadZeros) {
  const std::vector<Bytes> frames = fixtureFrames();
  ASSERT_GT(frames.size(), 40u);
  std::vector<Bytes> lowRateStream(frames.begin(), frames.begin() + 40), lostStream = lowRateStream;
  lowRateStream[30][0] = uint8_t((lowRateStream[30][0] & ~3) | 1);
  lostStream[30] = g7231splice::withForbiddenLag(lostStream[30], 0, 127);
  EXPECT_EQ(decode8k(lowRateStream), decode8k(lostStream));

  for (size_t keep : {size_t(1), size_t(5), size_t(13), size_t(23)}) {
    std::vector<Bytes> cut(frames.begin(), frames.begin() + 20), padded = cut;
    cut.back().resize(keep);
    std::fill(padded.back().begin() + long(keep), padded.back().end(), 0);
    EXPECT_EQ(decode8k(cut), decode8k(padded)) << keep;
  }
  std::vector<Bytes> cutSid(frames.begin(), frames.begin() + 10), paddedSid = cutSid;
  cutSid.push_back(Bytes{0x02, 0x7F});
  paddedSid.push_back(Bytes{0x02, 0x7F, 0x00, 0x00});
  EXPECT_EQ(decode8k(cutSid), decode8k(paddedSid));
}

// Resampling: 240 samples in, 661 or 662 out, phase carried over frames.
struct ResampleCase {
  const char* name;
  int16_t level;      // constant input
  int frames;
  int expectedTotal;  // samples out over all frames
  int16_t settled;    // output once the filter has settled
};

void PrintTo(const ResampleCase& c, std::ostream* os) { *os << c.name; }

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
  const std::vector<Bytes> frames = fixtureFrames();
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
