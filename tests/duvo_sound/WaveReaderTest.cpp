// RIFF WAVE reading: the chunk walk, the low-byte format checks, and resources
// whose stated sizes lie.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "SoundPeers.h"
#include "duvo/media/decoders/SoundFormat.h"
#include "duvo/media/decoders/WaveReader.h"

namespace {

using soundpack::Bytes;

void putLe32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

Bytes wave(size_t samples) { return soundpack::makeWave(std::vector<int16_t>(samples, 1000)); }

TEST(WaveReader, ReadsWhatSoxWrites) {
  ASSERT_TRUE(soundtest::run("sox -n -r 22050 -c 1 -b 16 tone.wav synth 0.5 sine 440"));
  const Bytes bytes = soundtest::readBytes("tone.wav");
  SoundInfo info;
  ASSERT_EQ(xParseSound(bytes.data(), uint32_t(bytes.size()), info), 11025);
  EXPECT_EQ(info.format.formatTag, kSoundFormatPcm);
  EXPECT_EQ(info.format.samplesPerSecond, 22050u);
  EXPECT_EQ(info.dataLength, 22050u);
  EXPECT_LE(info.dataOffset + info.dataLength, bytes.size());
}

struct FormatCase {
  const char* name;
  size_t offset;  // within the file: fmt data begins at 20
  uint8_t value;
  int32_t length;
};

class WaveFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(WaveFormats, OnlyLowBytesOfTheFormatAreChecked) {
  const FormatCase& c = GetParam();
  Bytes b = wave(100);
  b[c.offset] = c.value;
  EXPECT_EQ(xSoundDataLength(b.data(), uint32_t(b.size())), c.length);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WaveFormats,
    ::testing::Values(FormatCase{"plain", 20, 1, 100},
                      FormatCase{"formatTagHighByteIgnored", 21, 0x7F, 100},
                      FormatCase{"notPcm", 20, 3, 0},
                      FormatCase{"stereo", 22, 2, 0},
                      FormatCase{"rate44100", 24, 0x44, 0},
                      FormatCase{"rateHighBytesIgnored", 25, 0x11, 100},
                      FormatCase{"blockAlignFour", 32, 4, 0},
                      FormatCase{"riffTagNotChecked", 0, 'X', 100}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WaveReader, ChunksAreWalkedWithoutPadBytes) {
  // A 3-byte "LIST" chunk between "fmt " and "data": the next chunk follows at once.
  Bytes b = wave(10);
  Bytes list{'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c'};
  b.insert(b.begin() + 36, list.begin(), list.end());
  putLe32(b, 4, uint32_t(b.size() - 8));
  SoundInfo info;
  EXPECT_EQ(xParseSound(b.data(), uint32_t(b.size()), info), 10);
  EXPECT_EQ(info.dataOffset, 36u + 11 + 8);
}

TEST(WaveReader, HostileSizesStayInsideTheResource) {
  SoundInfo info;
  // A chunk size that wraps the walk back onto itself must not loop.
  Bytes loop = wave(10);
  std::memcpy(&loop[12], "junk", 4);
  putLe32(loop, 16, 0xFFFFFFF8u);
  EXPECT_EQ(xParseSound(loop.data(), uint32_t(loop.size()), info), 0);
  // A data size beyond the end is cut to the bytes present.
  Bytes cut = wave(10);
  putLe32(cut, 40, 0x7FFFFFF0u);
  EXPECT_EQ(xParseSound(cut.data(), uint32_t(cut.size()), info), 10);
  EXPECT_EQ(info.dataOffset + info.dataLength, cut.size());
  // A RIFF limit beyond the real size does not let the walk leave it.
  Bytes far = wave(10);
  putLe32(far, 4, 0xFFFFFFFFu);
  std::memcpy(&far[36], "xxxx", 4);
  EXPECT_EQ(xParseSound(far.data(), uint32_t(far.size()), info), 0);
  // The "data" chunk must start below the RIFF limit.
  Bytes shortLimit = wave(10);
  putLe32(shortLimit, 4, 40);
  EXPECT_EQ(xParseSound(shortLimit.data(), uint32_t(shortLimit.size()), info), 0);
  // Truncated inside the format chunk.
  Bytes truncated = wave(10);
  truncated.resize(30);
  EXPECT_EQ(xParseSound(truncated.data(), uint32_t(truncated.size()), info), 0);
}

TEST(SoundFormat, MillisecondsDoNotWrapForLongSounds) {
  EXPECT_EQ(xSoundSamplesToMilliseconds(22050), 999u);
  // 100 s: 2205000 * 2972 exceeds 2^32; computed in 64 bits.
  EXPECT_EQ(xSoundSamplesToMilliseconds(2205000), uint32_t((2205000ull * 2972) >> 16));
  EXPECT_GT(xSoundSamplesToMilliseconds(2205000), 99000u);
}

}  // namespace
