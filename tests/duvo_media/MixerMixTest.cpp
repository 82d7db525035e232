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

// Gives every channel a known format before a mix: channels 0, 1 and 3 take up
// a short PCM sound, channel 2 a short "TS" one. A channel keeps the format of
// its last sound until it takes up the next (power-up leaves it), so the mix
// that follows never depends on what ran before it.
void primeChannelFormats() {
  EXPECT_EQ(xMixerPowerup(-1, kMixerFormatMono16, 0), 0);
  xMixerRestart();
  static std::vector<uint8_t> wave, speech;
  wave = constantWave(16, 0);
  speech = untransmittedSpeech(16, 1);
  static JSound primers[4];
  for (int16_t c = 0; c < 4; ++c) {
    primers[c] = soundOf(c == 2 ? speech : wave);
    EXPECT_EQ(xMixerQueueSound(c, &primers[c]), 0);
  }
  xMixerFill(46);
}

// Mixes buffers 0 to 3 with speech on channel 2, with or without music on
// channel 0, from primed channel formats.
std::vector<std::vector<int16_t>> mixSpeech(bool withMusic) {
  primeChannelFormats();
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
  auto voiceOnly = mixSpeech(false);
  auto both = mixSpeech(true);
  // The music's share of each sample: 500 in full, 250 under the voice.
  auto music = [&](int b, int k) { return both[b][k] - voiceOnly[b][k]; };
  // Buffers 0 and 1: the channel is speech before its sound is taken up, and
  // the voice runs through both buffers from their first sample.
  for (int b = 0; b < 2; ++b)
    for (int k = 0; k < 1024; ++k) ASSERT_EQ(music(b, k), 250) << b << " " << k;
  // Buffer 2: the voice ends after 476 samples; ducking stops there.
  for (int k = 0; k < 476; ++k) ASSERT_EQ(music(2, k), 250) << k;
  for (int k = 476; k < 1024; ++k) ASSERT_EQ(music(2, k), 500) << k;
  // Buffer 3: the voice produced nothing, so nothing is ducked.
  for (int k = 0; k < 1024; ++k) ASSERT_EQ(both[3][k], 500) << k;
}

}  // namespace
