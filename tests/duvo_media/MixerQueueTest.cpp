// Queueing: refusals, passes, finishing a channel, flushing.
#include "MixerFixture.h"
#include "SoundBytes.h"

namespace {

using MixerQueue = MixerFixture;

TEST_F(MixerQueue, Refusals) {
  auto wave = constantWave(100, 1);
  JSound& sound = hold(soundOf(wave));
  // Channels run from 0 to 3, so 4 and -1 are the nearest numbers outside.
  EXPECT_EQ(xMixerQueueSound(4, &sound), kMixerBadChannel);
  EXPECT_EQ(xMixerQueueSound(-1, &sound), kMixerBadChannel);
  JSound& noPlays = hold(soundOf(wave, 0));
  EXPECT_EQ(xMixerQueueSound(0, &noPlays), kMixerNoPlays);
  JSound& cut = hold(soundOf(wave));
  // The data chunk's header takes bytes 36 to 43, so 40 bytes end in the middle of it.
  cut.dataSize = 40;  // the resource is shorter than its header says: nothing to play
  EXPECT_EQ(xMixerQueueSound(0, &cut), kMixerUnknownFormat);
  cut.dataSize = 0;  // a caller that did not say the size
  EXPECT_EQ(xMixerQueueSound(0, &cut), kMixerUnknownFormat);
  // Each shape differs from the accepted one (1, 1, 22050, 2) in a single field: rate, channels,
  // align, then tag.
  const WaveShape shapes[] = {{1, 1, 44100, 2}, {1, 2, 22050, 2}, {1, 1, 22050, 4}, {3, 1, 22050, 2}};
  for (const WaveShape& shape : shapes) {
    auto other = makeWave(std::vector<int16_t>(100, 1), shape);
    JSound& s = hold(soundOf(other));
    EXPECT_EQ(xMixerQueueSound(0, &s), kMixerUnknownFormat) << shape.rate << " " << shape.channels;
  }
  std::vector<JSound> many(65, soundOf(wave));
  for (int i = 0; i < 64; ++i) ASSERT_EQ(xMixerQueueSound(1, &many[i]), 0);
  EXPECT_EQ(xMixerQueueSound(1, &many[64]), kMixerQueueFull);
  EXPECT_EQ(xMixerChannelIdle(1), 0);
  EXPECT_EQ(xMixerChannelIdle(2), 1);
  // Queueing null empties the channel and marks its sounds done. It must come before the test
  // ends, because the queue still refers to the elements of many, which hold() does not keep
  // alive.
  EXPECT_EQ(xMixerQueueSound(1, nullptr), 0);
  EXPECT_EQ(many[3].done, 1);
  // Channel -1 asks about all channels together.
  EXPECT_EQ(xMixerChannelIdle(-1), 1);
}

TEST_F(MixerQueue, SoundLengthByFormat) {
  auto wave = constantWave(300, 1);
  EXPECT_EQ(xMixerSoundLength(wave.data(), static_cast<uint32_t>(wave.size())), 300);
  EXPECT_EQ(xMixerSoundLength(wave.data(), 30), 0);
  // A chunk size that would step backwards must not make the walk loop.
  auto looping = wave;
  // Bytes 16 to 19 are the size of the "fmt " chunk, here 0xFFFFFFF8. Added to the 8 bytes of the
  // chunk header it wraps to 0 in 32 bits, so the walk would stand still.
  looping[16] = 0xF8;
  looping[17] = looping[18] = looping[19] = 0xFF;
  EXPECT_EQ(xMixerSoundLength(looping.data(), static_cast<uint32_t>(looping.size())), 0);
  auto speech = untransmittedSpeech(1500, 4);
  EXPECT_EQ(xMixerSoundLength(speech.data(), static_cast<uint32_t>(speech.size())), 1500);
}

// Looks at the first sample of each buffer in [from, to), which is enough for constant waves that
// start on a buffer boundary.
int nonZeroBuffers(int16_t from, int16_t to) {
  int count = 0;
  for (int16_t b = from; b < to; ++b) count += MixerFixture::samples(b)[0] != 0;
  return count;
}

TEST_F(MixerQueue, EachPassPlaysTheWholeSound) {
  // 1024 samples fill one buffer exactly, so the passes can be counted as buffers.
  auto wave = constantWave(1024, 1000);
  JSound& sound = hold(soundOf(wave, 3));
  ASSERT_EQ(xMixerQueueSound(0, &sound), 0);
  xMixerFill(250);
  EXPECT_EQ(nonZeroBuffers(0, 7), 3);
  EXPECT_EQ(samples(3)[0], 0);
}

TEST_F(MixerQueue, FinishEndsTheSoundAfterItsCurrentPass) {
  // With the usual lead of 2, the fill below would mix three buffers and start all three passes
  // before the channel is told to finish.
  xMixerSetLead(0);
  auto wave = constantWave(1024, 1000);
  JSound& sound = hold(soundOf(wave, 3));
  JSound& next = hold(soundOf(wave, 2));
  ASSERT_EQ(xMixerQueueSound(0, &sound), 0);
  ASSERT_EQ(xMixerQueueSound(0, &next), 0);
  xMixerFill(46);  // buffer 0 only: the first pass
  EXPECT_EQ(xMixerWriteIndex(), 1);
  EXPECT_EQ(sound.endTime, sound.startTime - 1);  // more passes: end unknown
  EXPECT_EQ(xMixerFinishChannel(0), 0);
  // A buffer lasts 1024 / 22050 s, about 46.4 ms, so 47 ms moves the head just past buffer 0.
  plat::advanceNullAudio(47);
  xMixerFill(46 * 3);  // buffers 1 to 3
  EXPECT_NE(sound.endTime, sound.startTime - 1);
  EXPECT_EQ(nonZeroBuffers(1, 4), 1);  // the waiting sound plays once
  EXPECT_EQ(xMixerFinishChannel(4), kMixerBadChannel);
}

}  // namespace
