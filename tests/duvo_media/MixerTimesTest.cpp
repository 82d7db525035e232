// Sound times and progress: stamping at take-up, the end once the last pass
// starts, removal after the end, and pauses shifting the times.
#include "MixerFixture.h"
#include "SoundBytes.h"

namespace {

using MixerTimes = MixerFixture;

TEST_F(MixerTimes, StartEndAndProgress) {
  JSound& sound = hold(silenceOf(22050, 1, 100));  // one second
  ASSERT_EQ(xMixerQueueSound(0, &sound), 0);
  int32_t t0 = now();
  xMixerFill(250);
  EXPECT_EQ(sound.startTime, t0 - 100);  // buffer 0 at the head
  EXPECT_EQ(sound.endTime, sound.startTime + 999 + 101);
  EXPECT_EQ(sound.progress, 100 * 100 / 1100);  // later buffers of the same pass
  plat::advanceNullAudio(600);
  xMixerIdle(250);
  EXPECT_EQ(sound.progress, 100 * 700 / 1100);
  EXPECT_EQ(sound.done, 0);
  for (int i = 0; i < 10; ++i) {
    plat::advanceNullAudio(60);
    xMixerIdle(250);
  }
  EXPECT_EQ(sound.done, 1);
  EXPECT_EQ(sound.progress, 100);
  EXPECT_EQ(xMixerChannelIdle(0), 1);
}

TEST_F(MixerTimes, TimesAcrossTheClockWrap) {
  xMixerStopAll();
  plat::advanceNullAudio(0xFFFFFFFFu - plat::nullAudioClock() - 299);  // 300 ms before the wrap
  xMixerRestart();
  JSound& sound = hold(silenceOf(22050, 1, 100));
  ASSERT_EQ(xMixerQueueSound(0, &sound), 0);
  xMixerFill(250);
  EXPECT_EQ(static_cast<uint32_t>(sound.startTime), 0xFFFFFFFFu - 299 - 100);
  EXPECT_EQ(static_cast<uint32_t>(sound.endTime - sound.startTime), 1100u);
  plat::advanceNullAudio(600);  // past the wrap
  xMixerIdle(250);
  EXPECT_EQ(sound.progress, 100 * 700 / 1100);
  for (int i = 0; i < 10; ++i) {
    plat::advanceNullAudio(60);
    xMixerIdle(250);
  }
  EXPECT_EQ(sound.done, 1);
}

TEST_F(MixerTimes, LaterBuffersStartLater) {
  JSound& first = hold(silenceOf(2048));
  JSound& second = hold(silenceOf(1024));
  ASSERT_EQ(xMixerQueueSound(1, &first), 0);
  ASSERT_EQ(xMixerQueueSound(1, &second), 0);
  int32_t t0 = now();
  xMixerFill(250);
  EXPECT_EQ(first.startTime, t0 - 100);
  EXPECT_EQ(second.startTime, t0 + 2 * 46 - 100);
}

TEST_F(MixerTimes, LongSoundsKeepTheirEnd) {
  const int32_t samples = 22050 * 100;  // 100 s: the 32-bit product would wrap
  JSound& sound = hold(silenceOf(samples));
  ASSERT_EQ(xMixerQueueSound(0, &sound), 0);
  xMixerFill(250);
  int64_t expected = (static_cast<int64_t>(samples) * 2972 >> 16) + 101;
  EXPECT_EQ(sound.endTime - sound.startTime, expected);
}

TEST_F(MixerTimes, PauseShiftsTimesByItsLength) {
  JSound& sound = hold(silenceOf(22050 * 5));
  JSound& waiting = hold(silenceOf(1000));
  ASSERT_EQ(xMixerQueueSound(0, &sound), 0);
  ASSERT_EQ(xMixerQueueSound(0, &waiting), 0);
  xMixerFill(250);
  int32_t start = sound.startTime, end = sound.endTime;
  xMixerPause();
  plat::advanceNullAudio(10000);
  xMixerIdle(250);
  EXPECT_EQ(sound.done, 0);
  xMixerResume();
  EXPECT_EQ(sound.startTime, start + 10000);
  EXPECT_EQ(sound.endTime, end + 10000);
  EXPECT_EQ(waiting.startTime, 0);  // not taken up: no times to shift
  EXPECT_EQ(waiting.endTime, 0);
}

}  // namespace
