// The mixer on the null audio backend: device open and close, the ring's
// growth, the 8 audible channels, loops, and what is heard. The expected mix
// is written out sample by sample from the description of the output.
#include <gtest/gtest.h>

#include <numeric>

#include "mixer_fixture.h"
#include "vimbo/sound/sound_format.h"

namespace vimbo::test {

int StartEvent(SoundMixer& mixer, const RawSound& sound, const SoundInfo& info, const void* key) {
  SoundChannel* channel = SoundChannel::Create();
  channel->sound = sound.record;
  channel->soundKey = key ? key : &sound;
  channel->TakeSoundInfo(info);
  int result = mixer.StartChannel(channel);
  channel->Release();
  return result;
}

namespace {

constexpr int kBufferFrames = 1024;  // 2048 samples at 44.1 kHz, at the 22050 Hz output

std::vector<int16_t> Constant(size_t n, int16_t v) { return std::vector<int16_t>(n, v); }
std::vector<int16_t> Ramp(size_t n) {
  std::vector<int16_t> r(n);
  std::iota(r.begin(), r.end(), int16_t{0});
  return r;
}
// Left channel of the captured stereo frames.
std::vector<int16_t> Left(const std::vector<int16_t>& frames) {
  std::vector<int16_t> left;
  for (size_t i = 0; i < frames.size(); i += 2) left.push_back(frames[i]);
  return left;
}

TEST(Mixer, FirstOpenQueuesFourSilentBuffersThenTheSound) {
  MixerFixture f;
  RawSound sound(Constant(3000, 1000));
  EXPECT_EQ(StartEvent(f.mixer, sound), 0);
  EXPECT_TRUE(f.mixer.IsOpen());
  EXPECT_EQ(f.timer.period, 23u);
  EXPECT_EQ(plat::nullAudioLastFormat().nSamplesPerSec, 22050u);
  f.Play(600);
  std::vector<int16_t> left = Left(f.Heard());
  ASSERT_GE(left.size(), size_t{4 * kBufferFrames + 3000 + 100});
  for (int i = 0; i < 4 * kBufferFrames; ++i) ASSERT_EQ(left[i], 0) << i;
  for (int i = 0; i < 3000; ++i) ASSERT_EQ(left[4 * kBufferFrames + i], 1000) << i;
  EXPECT_EQ(left[4 * kBufferFrames + 3000], 0);
}

TEST(Mixer, ClosesAfterMoreSilentMixesThanBuffersAndReopensWithTwoSilentBuffers) {
  MixerFixture f;
  RawSound sound(Constant(500, 700));
  StartEvent(f.mixer, sound);
  // Open: 4 buffers; the sound's mix; then buffer count + 1 silent mixes.
  int mixes = 0;
  while (f.mixer.IsOpen() && mixes < 100) {
    f.Play(10);
    ++mixes;
  }
  EXPECT_FALSE(f.mixer.IsOpen());
  EXPECT_FALSE(f.timer.running);
  EXPECT_EQ(f.mixer.SilentMixes(), f.mixer.BufferCount() + 1);
  plat::clearNullAudioPlayed();
  StartEvent(f.mixer, sound);
  EXPECT_TRUE(f.mixer.IsOpen());
  f.Play(300);
  std::vector<int16_t> left = Left(f.Heard());
  for (int i = 0; i < 2 * kBufferFrames; ++i) ASSERT_EQ(left[i], 0) << i;
  EXPECT_EQ(left[2 * kBufferFrames], 700);
}

TEST(Mixer, AStarvedDeviceGrowsTheRingByOne) {
  MixerFixture f;
  RawSound sound(Constant(22050 * 120, 10));
  StartEvent(f.mixer, sound);
  EXPECT_EQ(f.mixer.BufferCount(), 4);
  f.Play(50);
  EXPECT_EQ(f.mixer.BufferCount(), 4);
  // Every buffer played and none refilled: the next refill finds the device starved.
  plat::advanceNullAudio(400);
  f.mixer.Refill();
  EXPECT_EQ(f.mixer.BufferCount(), 5);
  for (int i = 0; i < 40 && f.mixer.BufferCount() < 32; ++i) {
    plat::advanceNullAudio(2000);
    f.mixer.Refill();
  }
  EXPECT_EQ(f.mixer.BufferCount(), 32);
}

// The ring grows when at most one buffer was still queued at a refill: of the
// four first buffers, three played out is starving, two is not.
TEST(Mixer, TheRingGrowsWhenAllButOneBufferRanOut) {
  struct Case {
    int playedOut;
    int buffersAfter;
  };
  for (Case c : {Case{2, 4}, Case{3, 5}}) {
    MixerFixture f;
    RawSound sound(Constant(22050 * 10, 10));
    StartEvent(f.mixer, sound);
    ASSERT_EQ(f.mixer.BufferCount(), 4);
    // A buffer is 1024 frames at 22050 Hz, 46.4 ms; the first has not begun.
    plat::advanceNullAudio(static_cast<plat::DWORD>(c.playedOut * 46.44 + 1));
    f.mixer.Refill();
    EXPECT_EQ(f.mixer.BufferCount(), c.buffersAfter) << c.playedOut << " played out";
  }
}

TEST(Mixer, EightChannelsAreHeardAndTheNinthAdvancesSilently) {
  MixerFixture f;
  std::vector<RawSound> loud;
  for (int i = 0; i < 8; ++i) loud.emplace_back(Constant(2 * kBufferFrames, static_cast<int16_t>(100 * (i + 1))));
  RawSound ninth(Ramp(6 * kBufferFrames));
  for (auto& s : loud) StartEvent(f.mixer, s);
  StartEvent(f.mixer, ninth);
  f.Play(800);
  std::vector<int16_t> left = Left(f.Heard());
  const int start = 4 * kBufferFrames;
  ASSERT_GE(left.size(), size_t{start + 6 * kBufferFrames});
  for (int i = 0; i < 2 * kBufferFrames; ++i) ASSERT_EQ(left[start + i], 3600) << i;
  // The eight run out in the third mix (still taking the eight places);
  // from the fourth the ninth is heard from where it had got to.
  for (int i = 2 * kBufferFrames; i < 3 * kBufferFrames; ++i) ASSERT_EQ(left[start + i], 0) << i;
  for (int i = 3 * kBufferFrames; i < 6 * kBufferFrames; ++i) ASSERT_EQ(left[start + i], i) << i;
}

TEST(Mixer, SumsClipAt16Bits) {
  MixerFixture f;
  RawSound a(Constant(kBufferFrames, 30000)), b(Constant(kBufferFrames, 20000));
  RawSound c(Constant(kBufferFrames, -30000)), d(Constant(kBufferFrames, -20000));
  StartEvent(f.mixer, a);
  StartEvent(f.mixer, b);
  f.Play(200);
  EXPECT_EQ(Left(f.Heard())[4 * kBufferFrames], 32767);
  ASSERT_TRUE(f.mixer.IsOpen());
  StartEvent(f.mixer, c);
  StartEvent(f.mixer, d);
  f.Play(400);
  std::vector<int16_t> left = Left(f.Heard());
  EXPECT_EQ(*std::min_element(left.begin(), left.end()), -32768);
}

TEST(Mixer, LoopsPlayTheInToOutRangeAgainFromTheInPoint) {
  MixerFixture f;
  RawSound sound(Ramp(400));
  SoundInfo info;
  info.loopCount = 3;
  info.inPoint = 100 * 2;  // 44.1 kHz samples: frame 100 of a 22050 Hz sound
  info.outPoint = 300 * 2;
  info.hasOutPoint = true;
  StartEvent(f.mixer, sound, info);
  f.Play(400);
  std::vector<int16_t> left = Left(f.Heard());
  std::vector<int16_t> expected;
  for (int loop = 0; loop < 3; ++loop)
    for (int i = 100; i < 300; ++i) expected.push_back(static_cast<int16_t>(i));
  expected.push_back(0);
  EXPECT_EQ(std::vector<int16_t>(left.begin() + 4 * kBufferFrames, left.begin() + 4 * kBufferFrames + 601), expected);
}

TEST(Mixer, SyncFlagsRefuseASecondCopyOrStopTheSound) {
  MixerFixture f;
  RawSound sound(Constant(22050, 5));
  SoundInfo noMultiple;
  noMultiple.syncFlags = kSyncNoMultiple;
  EXPECT_EQ(StartEvent(f.mixer, sound, noMultiple), 0);
  EXPECT_EQ(StartEvent(f.mixer, sound, noMultiple), 1);
  EXPECT_TRUE(f.mixer.IsPlaying(&sound));
  SoundInfo stop;
  stop.syncFlags = kSyncStop;
  EXPECT_EQ(StartEvent(f.mixer, sound, stop), 0);
  EXPECT_FALSE(f.mixer.IsPlaying(&sound));
  EXPECT_EQ(f.mixer.ChannelCount(), 0);
}

TEST(Mixer, ASampleCountBeyondTheDataEndsWhereTheDataEnds) {
  MixerFixture f;
  RawSound sound(Constant(100, 900));
  sound.record.sampleCount = 1u << 24;
  StartEvent(f.mixer, sound);
  f.Play(400);
  std::vector<int16_t> left = Left(f.Heard());
  EXPECT_EQ(left[4 * kBufferFrames + 99], 900);
  EXPECT_EQ(left[4 * kBufferFrames + 100], 0);
  EXPECT_EQ(f.mixer.ChannelCount(), 1);  // done, unlinked at the next start or stop
  f.mixer.StopAll();
  EXPECT_EQ(f.mixer.ChannelCount(), 0);
}

TEST(Mixer, ALowRateEightBitSoundIsDoubledWidenedAndSpread) {
  // 5512 Hz 8-bit mono: each output frame pair averages with the frame
  // before, the mix's first with the previous mix's last.
  MixerFixture f;
  std::vector<uint8_t> bytes(600);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(128 + (i % 50) * 2);
  SoundRecord record;
  record.format = 0x00 | (0 << 2);  // raw, 5512 Hz, 8-bit, mono
  record.data = bytes.data();
  record.length = static_cast<int32_t>(bytes.size());
  record.sampleCount = static_cast<uint32_t>(bytes.size());
  SoundChannel* channel = SoundChannel::Create();
  channel->sound = record;
  channel->soundKey = &record;
  f.mixer.StartChannel(channel);
  channel->Release();
  f.Play(600);
  std::vector<int16_t> heard = f.Heard();
  // Expected: the rate doubled twice (odd outputs copy, even ones average
  // with the frame before), then (byte - 128) * 256 on both channels.
  auto doubled = [](const std::vector<int>& in, int before) {
    std::vector<int> out(in.size() * 2);
    for (size_t k = 0; k < in.size(); ++k) {
      int prev = k ? in[k - 1] : before;
      out[2 * k + 1] = in[k];
      out[2 * k] = (prev + in[k]) >> 1;
    }
    return out;
  };
  std::vector<int> expected;
  int previous = bytes[0];
  for (size_t start = 0; start < 768; start += 256) {  // 256 frames of 5512 Hz per mix
    std::vector<int> mix;
    for (size_t i = start; i < start + 256; ++i) mix.push_back(i < bytes.size() ? bytes[i] : 128);
    int before2 = previous;
    std::vector<int> once = doubled(mix, before2);
    std::vector<int> twice = doubled(once, before2);
    for (int v : twice) expected.push_back((v - 128) * 256);
    previous = mix.back();
  }
  const size_t start = 4 * kBufferFrames;
  for (size_t i = 0; i < 2 * 1024; ++i) {
    ASSERT_EQ(heard[2 * (start + i)], expected[i]) << i;
    ASSERT_EQ(heard[2 * (start + i) + 1], expected[i]) << i;
  }
}

}  // namespace
}  // namespace vimbo::test
