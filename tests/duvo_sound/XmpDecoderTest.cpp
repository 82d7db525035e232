// "XMP" decoding against mpg123 and ffmpeg on Layer II streams made by ffmpeg and twolame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SoundPeers.h"
#include "duvo/media/decoders/SoundFormat.h"
#include "duvo/media/decoders/XmpSound.h"

namespace {

using soundpack::Bytes;

// Decodes a whole "XMP" resource frame by frame as the mixer does.
std::vector<int16_t> decodeXmp(const Bytes& resource) {
  SoundInfo info;
  std::vector<int16_t> out;
  // A length of 0 means the parser took no sound from the resource, so the caller gets an empty
  // vector.
  if (xParseSound(resource.data(), uint32_t(resource.size()), info) == 0) return out;
  XmpChannelState state;
  // One state serves the whole loop: it is started once and handed from frame to frame, so
  // restarting it inside the loop would lose what earlier frames left in it.
  xXmpStartSound(state, info.xmpHeaderByte);
  int16_t frame[kLayer2FrameSamples];
  uint32_t remaining = uint32_t(info.length);
  // Ends at whichever runs out first, the stored bytes or the header's sample count.
  for (uint32_t at = 0; at < info.dataLength && remaining > 0; at += info.format.blockAlign) {
    const uint32_t left = info.dataLength - at;
    // The last piece may be shorter than a frame. With 514 data bytes and 414-byte frames the
    // calls get 414 and then 100, so nothing past the data is read.
    const int n = xDecodeXmpFrame(state, resource.data() + info.dataOffset + at,
                                  left < info.format.blockAlign ? left : info.format.blockAlign, frame);
    // A frame decodes whole but only the samples still owed are kept: a count of 2000 takes 1152
    // and then 848.
    const uint32_t take = uint32_t(n) < remaining ? uint32_t(n) : remaining;
    out.insert(out.end(), frame, frame + take);
    remaining -= take;
  }
  return out;
}

struct EncoderCase {
  const char* name;
  // Ends before the output name, which the test appends.
  const char* encode;  // makes stream.mp2 from source.wav
};

class XmpAgainstPeers : public ::testing::TestWithParam<EncoderCase> {
 protected:
  static void SetUpTestSuite() {
    // A sweep and a chord near full scale, so the level and the clipping path both show.
    ASSERT_TRUE(soundtest::ensureMusicSource());
  }
};

TEST_P(XmpAgainstPeers, MatchesReferenceDecodersWithinTwoLsb) {
  const EncoderCase& c = GetParam();
  // Each case names its files after itself, so the cases do not overwrite each other's streams and
  // waves.
  const std::string stream = std::string(c.name) + ".mp2";
  ASSERT_TRUE(soundtest::run(std::string(c.encode) + " " + stream)) << c.encode;
  Bytes resource;
  std::string error;
  ASSERT_TRUE(soundpack::packXmp(soundtest::readBytes(stream), -1, resource, &error)) << error;

  ASSERT_TRUE(soundtest::run("mpg123 -q -w " + std::string(c.name) + "-mpg123.wav " + stream));
  ASSERT_TRUE(soundtest::run("ffmpeg -v error -y -i " + stream + " -f wav " + std::string(c.name) + "-ffmpeg.wav"));
  const std::vector<int16_t> ours = decodeXmp(resource);
  const std::vector<int16_t> mpg123 = soundtest::readWave(std::string(c.name) + "-mpg123.wav");
  const std::vector<int16_t> ffmpeg = soundtest::readWave(std::string(c.name) + "-ffmpeg.wav");
  // More than two seconds at 22050 Hz, so an empty or badly cut reference cannot make the
  // comparison pass trivially.
  ASSERT_GT(mpg123.size(), 22050u * 2);
  // Our output may run longer than the reference; the comparison covers the reference's length and
  // needs at least that many samples.
  ASSERT_GE(ours.size(), mpg123.size());
  EXPECT_LE(soundtest::maxDifference(ours, mpg123, mpg123.size()), 2);
  EXPECT_LE(soundtest::maxDifference(ours, ffmpeg, ffmpeg.size()), 2);
  EXPECT_NEAR(soundtest::rms(ours), soundtest::rms(mpg123), 1.0);  // the absolute level, not only the shape
  // Two silent outputs would agree perfectly, so the level also needs a floor.
  EXPECT_GT(soundtest::rms(ours), 5000.0);
}

INSTANTIATE_TEST_SUITE_P(
    Encoders, XmpAgainstPeers,
    ::testing::Values(EncoderCase{"ffmpeg64", "ffmpeg -v error -y -i source.wav -c:a mp2 -b:a 64k -ar 22050 -ac 1"},
                      EncoderCase{"ffmpeg32", "ffmpeg -v error -y -i source.wav -c:a mp2 -b:a 32k -ar 22050 -ac 1"},
                      EncoderCase{"twolame96", "twolame --quiet -m m -b 96 source.wav"},
                      EncoderCase{"twolame40", "twolame --quiet -m m -b 40 source.wav"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Builds the eight bytes before the frames, with the sample count big-endian: 1152 is stored as 00
// 00 04 80.
Bytes xmpHeader(uint8_t headerByte, uint32_t samples) {
  return Bytes{'X', 'M', 'P', headerByte, uint8_t(samples >> 24), uint8_t(samples >> 16), uint8_t(samples >> 8), uint8_t(samples)};
}

struct HeaderCase {
  const char* name;
  uint8_t headerByte;
  uint16_t storedFrame;  // 0: unknown format
};

class XmpHeaders : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(XmpHeaders, StoredByteGivesFrameSize) {
  const HeaderCase& c = GetParam();
  Bytes resource = xmpHeader(c.headerByte, 1152);
  // 1100 bytes hold one frame even at the largest size, 1041. The surplus shows that the data
  // length follows the sample count, not the bytes present.
  resource.resize(resource.size() + 1100, 0);
  SoundInfo info;
  const int32_t length = xParseSound(resource.data(), uint32_t(resource.size()), info);
  if (c.storedFrame == 0) {
    EXPECT_EQ(length, 0);
    return;
  }
  EXPECT_EQ(length, 1152);
  EXPECT_EQ(info.format.formatTag, kSoundFormatXmp);
  EXPECT_EQ(info.format.blockAlign, c.storedFrame);
  EXPECT_EQ(info.dataLength, c.storedFrame);
}

// The high four bits pick the bit rate and bits 2 and 3 the sample rate. Sizes are 144 * rate /
// 22050 rounded down, less 3: 64000 gives 417 and so 414. The padding bit in 0x82 leaves the size
// unchanged.
INSTANTIATE_TEST_SUITE_P(Table, XmpHeaders,
                         ::testing::Values(HeaderCase{"rate8", 0x10, 49}, HeaderCase{"rate64", 0x80, 414},
                                           HeaderCase{"rate64Padded", 0x82, 414}, HeaderCase{"rate160", 0xE0, 1041},
                                           HeaderCase{"freeFormat", 0x00, 0}, HeaderCase{"badRate", 0xF0, 0},
                                           HeaderCase{"otherSampleRate", 0x84, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(XmpSound, LastFrameIsCutToTheSampleCount) {
  // 0.2 seconds are 4410 samples, more than two frames hold, so the limit of 2000 really removes
  // frames.
  ASSERT_TRUE(soundtest::run("sox -n -r 22050 -c 1 -b 16 short.wav synth 0.2 sine 300 vol 0.5"));
  ASSERT_TRUE(soundtest::run("ffmpeg -v error -y -i short.wav -c:a mp2 -b:a 64k -ar 22050 -ac 1 short.mp2"));
  Bytes resource;
  std::string error;
  ASSERT_TRUE(soundpack::packXmp(soundtest::readBytes("short.mp2"), 2000, resource, &error)) << error;
  SoundInfo info;
  ASSERT_EQ(xParseSound(resource.data(), uint32_t(resource.size()), info), 2000);
  // 2000 samples need one full frame of 1152 and part of a second.
  EXPECT_EQ(info.dataLength, 2u * info.format.blockAlign);  // two frames
  EXPECT_EQ(decodeXmp(resource).size(), 2000u);
}

TEST(XmpSound, CountsBeyondTheDataAreCutAndShortFramesReadNoFurther) {
  Bytes resource = xmpHeader(0x80, 0xFFFFFFFFu);
  resource.resize(8 + 414 + 100, 0x5A);  // one whole frame and a piece
  SoundInfo info;
  // The huge count is held to what the data can give; the 100-byte piece counts as a full frame.
  ASSERT_EQ(xParseSound(resource.data(), uint32_t(resource.size()), info), 2 * 1152);
  EXPECT_EQ(info.dataLength, 514u);
  // The piece is decoded from its own bytes only (ASan watches the copy).
  std::vector<uint8_t> piece(resource.begin() + 8 + 414, resource.end());
  XmpChannelState state;
  xXmpStartSound(state, 0x80);
  int16_t out[kLayer2FrameSamples];
  // A cut frame still yields all 1152 samples.
  EXPECT_EQ(xDecodeXmpFrame(state, piece.data(), uint32_t(piece.size()), out), kLayer2FrameSamples);
}

TEST(XmpSound, TwoChannelsDecodeIndependently) {
  ASSERT_TRUE(soundtest::ensureMusicSource());
  ASSERT_TRUE(soundtest::ensure("two.mp2", "ffmpeg -v error -y -i source.wav -c:a mp2 -b:a 48k -ar 22050 -ac 1 two.mp2"));
  const Bytes stream = soundtest::readBytes("two.mp2");
  Bytes resource;
  ASSERT_TRUE(soundpack::packXmp(stream, -1, resource, nullptr));
  const std::vector<int16_t> alone = decodeXmp(resource);
  SoundInfo info;
  ASSERT_GT(xParseSound(resource.data(), uint32_t(resource.size()), info), 0);
  XmpChannelState a, b;
  xXmpStartSound(a, info.xmpHeaderByte);
  xXmpStartSound(b, info.xmpHeaderByte);
  std::vector<int16_t> outA, outB;
  int16_t frame[kLayer2FrameSamples];
  const uint32_t size = info.format.blockAlign;
  // The second channel runs three frames ahead, so the stream must hold at least 11 frames.
  for (uint32_t i = 0; i < 8; ++i) {
    xDecodeXmpFrame(a, resource.data() + 8 + i * size, size, frame);
    outA.insert(outA.end(), frame, frame + kLayer2FrameSamples);
    // Decoding between the first channel's frames would disturb its output if the two states
    // shared anything.
    xDecodeXmpFrame(b, resource.data() + 8 + (i + 3) * size, size, frame);  // another place of the stream
    outB.insert(outB.end(), frame, frame + kLayer2FrameSamples);
  }
  // Compares the 9216 samples of the first channel with the start of the uninterrupted decode.
  EXPECT_TRUE(std::equal(outA.begin(), outA.end(), alone.begin()));
}

}  // namespace
