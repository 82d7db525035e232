// Mixing levels, clipping, volume ramps and ducking under the host voice.
#include "MixerFixture.h"
#include "SoundBytes.h"

namespace {

using MixerMix = MixerFixture;

struct LevelCase {
  int16_t a;
  int16_t volumeA;
  int16_t b;  // second channel, 0 volume = absent
  int16_t volumeB;
  int16_t expected;
};

TEST_F(MixerMix, LevelsAndClipping) {
  const LevelCase cases[] = {
      {1000, 256, 0, 0, 500},            // 256 is half scale
      {-1001, 256, 0, 0, -501},          // arithmetic shift rounds down
      {30000, 1024, 0, 0, 32767},        // above full scale clips, never wraps
      {-30000, 1024, 0, 0, -32768},      // the first channel is stored as is
      {-32768, 512, 0, 0, -32768},
      {20000, 512, 20000, 512, 32767},   // sums clip
      {-20000, 512, -20000, 512, -32767},
      {-32768, 512, 0, 512, -32767},     // adding clips -32768 to -32767
      {1000, 512, 2000, 256, 2000},
  };
  for (const LevelCase& c : cases) {
    ASSERT_EQ(xMixerPowerup(-1, kMixerFormatMono16, 0), 0);
    xMixerRestart();
    auto waveA = constantWave(1024, c.a);
    auto waveB = constantWave(1024, c.b);
    JSound& a = hold(soundOf(waveA));
    JSound& b = hold(soundOf(waveB));
    xMixerSetChannelVolume(c.volumeA, 0);
    ASSERT_EQ(xMixerQueueSound(0, &a), 0);
    if (c.volumeB != 0) {
      xMixerSetChannelVolume(c.volumeB, 3);
      ASSERT_EQ(xMixerQueueSound(3, &b), 0);
    }
    xMixerFill(46);
    auto s = samples(0);
    EXPECT_EQ(s[0], c.expected) << c.a << "@" << c.volumeA << " + " << c.b << "@" << c.volumeB;
    EXPECT_EQ(s[1023], c.expected);
  }
}

TEST_F(MixerMix, FadeMovesOneStepPerBuffer) {
  auto wave = constantWave(8192, 1024);
  JSound& sound = hold(soundOf(wave));
  ASSERT_EQ(xMixerQueueSound(0, &sound), 0);
  xMixerFadeChannel(0, 0, 64);
  xMixerFill(250);
  const int16_t expected[] = {384, 256, 128, 0, 0};  // 1024 x (192, 128, 64, 0) / 512
  for (int16_t b = 0; b < 5; ++b) EXPECT_EQ(samples(b)[10], expected[b]) << b;
  EXPECT_EQ(xMixerGetChannelVolume(0), 0);
}

// Mixes buffers 0 to 3 with speech on channel 2, with or without music on
// channel 0. The channel is known as speech from its first take-up on.
std::vector<std::vector<int16_t>> mixSpeech(bool withMusic) {
  EXPECT_EQ(xMixerPowerup(-1, kMixerFormatMono16, 0), 0);
  xMixerRestart();
  static std::vector<uint8_t> speech;
  static std::vector<uint8_t> music;
  speech = untransmittedSpeech(1024 + 1500, 4);
  music = constantWave(8192, 1000);
  static JSound voice, tune;
  voice = soundOf(speech);
  tune = soundOf(music);
  EXPECT_EQ(xMixerQueueSound(2, &voice), 0);
  if (withMusic) {
    EXPECT_EQ(xMixerQueueSound(0, &tune), 0);
  }
  xMixerFill(92);  // buffers 0 to 3
  std::vector<std::vector<int16_t>> out;
  for (int16_t b = 0; b < 4; ++b) out.push_back(MixerFixture::samples(b));
  xMixerPowerdown();
  return out;
}

TEST_F(MixerMix, MusicIsHalvedWhileTheHostSpeaks) {
  mixSpeech(false);  // the speech channel is known as such from now on
  auto voiceOnly = mixSpeech(false);
  auto both = mixSpeech(true);
  // Buffer 1: speech through the whole buffer, so the music is ducked from
  // the first speech sample on and in full before it.
  bool ducked = false;
  for (int k = 0; k < 1024; ++k) {
    int music = both[1][k] - voiceOnly[1][k];
    ASSERT_TRUE(music == 500 || music == 250) << k << " " << music;
    if (music == 250) ducked = true;
    if (ducked) {
      ASSERT_EQ(music, 250) << k;
    }
  }
  EXPECT_TRUE(ducked);
  // Buffer 2: the speech ends after 476 samples; ducking stops there.
  EXPECT_EQ(both[2][475] - voiceOnly[2][475], 250);
  for (int k = 476; k < 1024; ++k) ASSERT_EQ(both[2][k] - voiceOnly[2][k], 500) << k;
  // Buffer 3: the speech produced nothing, so nothing is ducked.
  for (int k = 0; k < 1024; ++k) ASSERT_EQ(both[3][k], 500) << k;
}

}  // namespace
