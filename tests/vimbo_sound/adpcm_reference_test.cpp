// ADPCM against ffmpeg: packets made by ffmpeg's adpcm_swf encoder (4-bit
// codes) and hand-made 2-, 3- and 5-bit and 5512 Hz bitstreams wrapped in FLV
// decode to exactly what ffmpeg decodes from the same FLV, whether they reach
// the decoder as one DefineSound packet or as SoundStreamBlocks.
//   ffmpeg -f lavfi -i "aevalsrc=<tones>:s=<rate>:d=2" -ac <n> -c:a adpcm_swf -f flv in.flv
//   ffmpeg -i in.flv -f s16le out.raw
#include <gtest/gtest.h>

#include <random>

#include "SoundPeers.h"
#include "sound_fixtures.h"
#include "vimbo/sound/adpcm_sound_decoder.h"

namespace vimbo::test {
namespace {

std::vector<int16_t> FfmpegDecode(const std::string& flv, const std::string& raw) {
  if (!soundtest::run("ffmpeg -nostdin -loglevel error -y -i " + flv + " -f s16le " + raw)) return {};
  return ReadRawSamples(soundtest::pathOf(raw));
}

struct EncodedCase {
  int rate;
  int channels;
};

class AdpcmFromFfmpeg : public ::testing::TestWithParam<EncodedCase> {};

TEST_P(AdpcmFromFfmpeg, StreamBlocksAndSinglePacketDecodeAsFfmpegDoes) {
  const EncodedCase c = GetParam();
  const std::string name = "adpcm" + std::to_string(c.rate) + "x" + std::to_string(c.channels);
  ASSERT_TRUE(soundtest::run("ffmpeg -nostdin -loglevel error -y -f lavfi -i "
                             "\"aevalsrc=0.6*sin(2*PI*440*t)+0.3*sin(2*PI*3000*t)|0.5*sin(2*PI*700*t):s=" +
                             std::to_string(c.rate) + ":d=2\" -ac " + std::to_string(c.channels) +
                             " -c:a adpcm_swf -f flv " + name + ".flv"));
  const std::vector<int16_t> expected = FfmpegDecode(name + ".flv", name + ".raw");
  const std::vector<FlvAudioTag> packets = ReadFlvAudio(ReadBytes(soundtest::pathOf(name + ".flv")));
  ASSERT_GT(packets.size(), 2u);
  ASSERT_EQ(expected.size(), packets.size() * 4096 * c.channels);
  const uint8_t format = packets[0].flags;
  EXPECT_EQ(format >> 4, 1);

  std::vector<Bytes> blocks;
  for (const auto& p : packets) blocks.push_back(p.data);
  EXPECT_EQ(DecodeStream(StreamingMovie(format, 4096, blocks, 5 << 8)), expected);

  std::vector<int16_t> first(expected.begin(), expected.begin() + 4096 * c.channels);
  EXPECT_EQ(DecodeDefinedSound(MovieWithSound(format, 4096, packets[0].data), 4096), first);
}

INSTANTIATE_TEST_SUITE_P(RatesAndChannels, AdpcmFromFfmpeg,
                         ::testing::Values(EncodedCase{11025, 1}, EncodedCase{22050, 1}, EncodedCase{44100, 1},
                                           EncodedCase{22050, 2}, EncodedCase{44100, 2}));

// A bitstream of random codes: the code size, then packets of 4096 frames
// (a 16-bit sample and a 6-bit index per channel, then codes), as the
// format describes it.
Bytes HandMadePackets(int bits, int channels, int frames, uint32_t seed) {
  std::mt19937 random(seed);
  Bytes out;
  uint64_t buffer = 0;
  int count = 0;
  auto put = [&](uint32_t value, int n) {
    buffer = (buffer << n) | (value & ((1u << n) - 1));
    count += n;
    while (count >= 8) {
      out.push_back(static_cast<uint8_t>(buffer >> (count - 8)));
      count -= 8;
    }
  };
  put(static_cast<uint32_t>(bits - 2), 2);
  for (int f = 0; f < frames; ++f) {
    for (int c = 0; c < channels; ++c) {
      if (f % 4096 == 0) {
        put(random() & 0xFFFF, 16);
        put(random() % 89, 6);
      } else {
        put(random(), bits);
      }
    }
  }
  if (count > 0) put(0, 8 - count);
  return out;
}

struct HandMadeCase {
  int bits;
  int rateIndex;
  int channels;
};

class AdpcmHandMade : public ::testing::TestWithParam<HandMadeCase> {};

TEST_P(AdpcmHandMade, DecodesAsFfmpegDoes) {
  const HandMadeCase c = GetParam();
  const uint8_t format = static_cast<uint8_t>(0x10 | (c.rateIndex << 2) | 2 | (c.channels - 1));
  const Bytes packet = HandMadePackets(c.bits, c.channels, 4096, 77u + c.bits * 10 + c.channels);
  const std::string name = "hand" + std::to_string(c.bits) + "r" + std::to_string(c.rateIndex) + "c" +
                           std::to_string(c.channels);
  WriteBytes(soundtest::pathOf(name + ".flv"), WriteFlvAudio(format, {packet, packet}));
  const std::vector<int16_t> expected = FfmpegDecode(name + ".flv", name + ".raw");
  ASSERT_EQ(expected.size(), size_t{2} * 4096 * c.channels);
  std::vector<int16_t> one(expected.begin(), expected.begin() + 4096 * c.channels);
  EXPECT_EQ(DecodeDefinedSound(MovieWithSound(format, 4096, packet), 4096), one);
  EXPECT_EQ(DecodeStream(StreamingMovie(format, 4096, {packet, packet}, 12 << 8)), expected);
}

INSTANTIATE_TEST_SUITE_P(CodeSizes, AdpcmHandMade,
                         ::testing::Values(HandMadeCase{2, 1, 1}, HandMadeCase{3, 2, 1}, HandMadeCase{5, 3, 1},
                                           HandMadeCase{2, 0, 2}, HandMadeCase{3, 0, 1}, HandMadeCase{5, 0, 2},
                                           HandMadeCase{4, 0, 1}));

TEST(AdpcmSkip, SkippingLandsOnTheSameFrameAsDecoding) {
  // From frame 100 of a packet, skipping 10000 frames passes two whole
  // packets by bit count and decodes 1808 frames: frame 1908 of packet 3.
  const Bytes data = HandMadePackets(4, 1, 4096 * 4, 5);
  SoundRecord sound;
  sound.format = 0x12;
  sound.data = data.data();
  sound.length = static_cast<int32_t>(data.size());
  AdpcmSoundDecoder all, skipping;
  std::vector<int16_t> reference(4096 * 4);
  all.Setup(sound, true);
  all.Decompress(reinterpret_cast<uint8_t*>(reference.data()), 4096 * 4);
  std::vector<int16_t> got(100);
  skipping.Setup(sound, true);
  skipping.Decompress(reinterpret_cast<uint8_t*>(got.data()), 100);
  skipping.Decompress(nullptr, 10000);
  got.resize(50);
  skipping.Decompress(reinterpret_cast<uint8_t*>(got.data()), 50);
  EXPECT_EQ(got, std::vector<int16_t>(reference.begin() + 10100, reference.begin() + 10150));
  EXPECT_EQ(10100 % 4096, 1908);
}

TEST(AdpcmBounds, DataThatEndsInsideAPacketGivesSilenceAfterIt) {
  const Bytes whole = HandMadePackets(4, 2, 4096, 9);
  const Bytes cut(whole.begin(), whole.begin() + 1000);
  SoundRecord sound;
  sound.format = 0x13;
  sound.data = cut.data();
  sound.length = static_cast<int32_t>(cut.size());
  AdpcmSoundDecoder decoder;
  std::vector<int16_t> out(4096 * 2, 1234);
  decoder.Setup(sound, true);
  decoder.Decompress(reinterpret_cast<uint8_t*>(out.data()), 4096);
  // (1000 bytes * 8 - 2 - 44) / 8 bits per stereo code = 994 frames after the header.
  EXPECT_NE(out[2 * 900], 0);
  for (size_t i = 2 * 996; i < out.size(); ++i) ASSERT_EQ(out[i], 0) << i;
}

}  // namespace
}  // namespace vimbo::test
