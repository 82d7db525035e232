// MP3 against mpg123: the streaming sound of a movie written by ffmpeg's SWF
// muxer (libmp3lame blocks) and a DefineSound holding MP3 made by lame decode
// to the same samples as mpg123 gives for the same MP3 bytes.
//   ffmpeg -f lavfi -i "aevalsrc=<tones>:s=22050:d=2" -ac <n> -c:a libmp3lame -f swf stream.swf
//   sox -n -r 22050 -c <n> -b 16 tone.wav synth 2 sine 300-3000 ; lame --silent -b 64 tone.wav tone.mp3
//   mpg123 -q --no-gapless -e s16 -O <file>.raw <file>.mp3
#include <gtest/gtest.h>

#include "SoundPeers.h"
#include "sound_fixtures.h"
#include "vimbo/sound/mpeg_frame_header.h"

namespace vimbo::test {
namespace {

std::vector<int16_t> Mpg123Decode(const std::string& mp3, const std::string& raw) {
  if (!soundtest::run("mpg123 -q --no-gapless -e s16 -O " + raw + " " + mp3)) return {};
  return ReadRawSamples(soundtest::pathOf(raw));
}

class Mp3Stream : public ::testing::TestWithParam<int> {};

TEST_P(Mp3Stream, FfmpegSwfStreamDecodesAsMpg123Does) {
  const int channels = GetParam();
  const std::string name = "stream" + std::to_string(channels);
  ASSERT_TRUE(soundtest::run("ffmpeg -nostdin -loglevel error -y -f lavfi -i "
                             "\"aevalsrc=0.5*sin(2*PI*440*t)|0.4*sin(2*PI*660*t):s=22050:d=2\" -ac " +
                             std::to_string(channels) + " -c:a libmp3lame -f swf " + name + ".swf"));
  const Bytes movie = ReadBytes(soundtest::pathOf(name + ".swf"));
  Bytes mp3;
  int blocks = 0;
  for (const SwfTag& tag : ReadSwfTags(movie)) {
    if (tag.code != 19 || tag.body.size() < 4) continue;
    mp3.insert(mp3.end(), tag.body.begin() + 4, tag.body.end());
    ++blocks;
  }
  ASSERT_GT(blocks, 10);
  WriteBytes(soundtest::pathOf(name + ".mp3"), mp3);
  const std::vector<int16_t> expected = Mpg123Decode(name + ".mp3", name + ".raw");
  ASSERT_FALSE(expected.empty());
  std::vector<int16_t> got = DecodeStream(movie);
  ASSERT_EQ(got.size(), expected.size());
  size_t first = 0;
  while (first < got.size() && got[first] == expected[first]) ++first;
  EXPECT_EQ(first, got.size()) << "first difference at sample " << first << " of " << got.size();
}

INSTANTIATE_TEST_SUITE_P(Channels, Mp3Stream, ::testing::Values(1, 2));

TEST(Mp3Sound, LameDefineSoundDecodesAsMpg123Does) {
  ASSERT_TRUE(soundtest::run("sox -n -r 22050 -c 2 -b 16 lame-in.wav synth 2 sine 300-3000 sine 440 vol 0.8"));
  ASSERT_TRUE(soundtest::run("lame --silent -b 64 lame-in.wav lame.mp3"));
  const std::vector<int16_t> expected = Mpg123Decode("lame.mp3", "lame.raw");
  ASSERT_GT(expected.size(), 40000u);
  const Bytes mp3 = ReadBytes(soundtest::pathOf("lame.mp3"));
  const uint32_t frames = static_cast<uint32_t>(expected.size() / 2);
  const Bytes movie = MovieWithSound(0x2F, frames, mp3);
  EXPECT_EQ(DecodeDefinedSound(movie, frames), expected);
}

TEST(Mp3Sound, DataThatEndsEarlyGivesSilenceForTheRest) {
  ASSERT_TRUE(soundtest::run("sox -n -r 22050 -c 1 -b 16 short-in.wav synth 1 sine 500 vol 0.8"));
  ASSERT_TRUE(soundtest::run("lame --silent -b 32 short-in.wav short.mp3"));
  const std::vector<int16_t> decoded = Mpg123Decode("short.mp3", "short.raw");
  const Bytes mp3 = ReadBytes(soundtest::pathOf("short.mp3"));
  // Ask for a second more than the data holds.
  const std::vector<int16_t> got = DecodeDefinedSound(MovieWithSound(0x2A, 0, mp3), decoded.size() + 22050);
  ASSERT_EQ(got.size(), decoded.size() + 22050);
  EXPECT_EQ(std::vector<int16_t>(got.begin(), got.begin() + decoded.size()), decoded);
  for (size_t i = decoded.size(); i < got.size(); ++i) ASSERT_EQ(got[i], 0) << i;
}

struct HeaderCase {
  uint32_t header;
  bool valid;
  int32_t bytes;
  int32_t samples;
  int32_t rate;
};

TEST(MpegFrameHeader, SizesAndSamplesFollowTheStandardTables) {
  // Sizes by ISO/IEC 11172-3 and 13818-3: 144 (layer I: 12, in 4-byte
  // slots; MPEG-2 and 2.5 layer III: 72) x bit rate / sample rate + padding.
  // Expected values computed by a script from the standards' tables.
  const HeaderCase cases[] = {
      {0xFFFB9040, true, 417, 1152, 44100},  // MPEG-1 III 128 kbit/s 44.1 kHz
      {0xFFFB9240, true, 418, 1152, 44100},  // the same with padding
      {0xFFF380C0, true, 208, 576, 22050},   // MPEG-2 III 64 kbit/s 22.05 kHz mono
      {0xFFE310C0, true, 52, 576, 11025},    // MPEG-2.5 III 8 kbit/s 11.025 kHz
      {0xFFFDA400, true, 576, 1152, 48000},  // MPEG-1 II 192 kbit/s 48 kHz
      {0xFFFF9000, true, 312, 384, 44100},   // MPEG-1 I 288 kbit/s 44.1 kHz
      {0xFFF75A00, true, 244, 384, 16000},   // MPEG-2 I 80 kbit/s 16 kHz, padded
      {0xFFFB0040, false, 0, 0, 0},          // free format
      {0xFFFBF040, false, 0, 0, 0},          // bad bit rate
      {0xFFFB9C40, false, 0, 0, 0},          // reserved sample rate
      {0xFFF99040, false, 0, 0, 0},          // reserved layer
      {0xFFEB9040, false, 0, 0, 0},          // reserved version
      {0x7FFB9040, false, 0, 0, 0},          // no sync
  };
  for (const HeaderCase& c : cases) {
    MpegFrameInfo info;
    ASSERT_EQ(ParseMpegFrameHeader(c.header, &info), c.valid) << std::hex << c.header;
    if (!c.valid) continue;
    EXPECT_EQ(info.samples, c.samples) << std::hex << c.header;
    EXPECT_EQ(info.sampleRate, c.rate) << std::hex << c.header;
    EXPECT_EQ(info.bytes, c.bytes) << std::hex << c.header;
  }
}

}  // namespace
}  // namespace vimbo::test
