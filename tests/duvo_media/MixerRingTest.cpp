// The ring of device buffers: lead and refill, silence, stop and restart,
// and the choice of device.
#include <algorithm>

#include "MixerFixture.h"
#include "duvo/core/xMemory.h"
#include "SoundBytes.h"

namespace {

using MixerRing = MixerFixture;

TEST_F(MixerRing, NothingQueuedMixesSilence) {
  xMixerFill(250);
  for (int16_t b = 0; b < 7; ++b) {
    auto s = samples(b);
    EXPECT_TRUE(std::all_of(s.begin(), s.end(), [](int16_t v) { return v == 0; })) << b;
  }
}

TEST_F(MixerRing, StereoEightBitSilenceIsMidScale) {
  // Powers up again over the mono format of SetUp, so the ring now holds 1024 frames of two
  // one-byte samples, 2048 bytes a buffer.
  ASSERT_EQ(xMixerPowerup(-1, kMixerFormatStereo8, 0), 0);
  xMixerRestart();
  // The value is -32000. At volume 512, full scale, it stays so; shifted right by 8 it is -125,
  // and adding 128 gives 3.
  auto wave = constantWave(1024, -32768 + 256 * 3);
  JSound& sound = hold(soundOf(wave));
  xMixerSetChannelVolume(512, 0);
  ASSERT_EQ(xMixerQueueSound(0, &sound), 0);
  xMixerFill(100);
  const uint8_t* first = xMixerBufferData(0);
  const uint8_t* second = xMixerBufferData(1);
  for (int k = 0; k < 2048; ++k) {
    ASSERT_EQ(first[k], 3) << k;  // (s >> 8) + 128
    // The sound filled buffer 0 exactly, so buffer 1 is silence, which is 128 in unsigned 8-bit
    // samples and not 0.
    ASSERT_EQ(second[k], 128) << k;
  }
  EXPECT_EQ(plat::nullAudioLastFormat().nChannels, 2);
}

TEST_F(MixerRing, FillKeepsTheLeadAheadOfThePlayHead) {
  xMixerFill(250);  // 250 / 46 = 5 buffers beyond the lead of 2
  EXPECT_EQ(xMixerWriteIndex(), 7);
  xMixerIdle(250);  // too soon and no more lead asked: nothing
  EXPECT_EQ(xMixerWriteIndex(), 7);
  plat::advanceNullAudio(140);  // three buffers played
  xMixerIdle(250);
  EXPECT_EQ(xMixerHeadIndex(), 3);
  // Head 3 + lead 2 + 5 buffers for 250 ms.
  EXPECT_EQ(xMixerWriteIndex(), 10);
  xMixerIdle(1000);  // more lead asked: fills at once
  // 1000 / 46 gives 21 buffers on top of head and lead, 26 in all.
  EXPECT_EQ(xMixerWriteIndex(), 3 + 2 + 21);
  xMixerFill(100000);  // never more than 60 ahead of the head
  // The ring has 64 buffers, so indexes wrap there; 3 + 60 is still 63.
  EXPECT_EQ(xMixerWriteIndex(), (3 + 60) % 64);
}

TEST_F(MixerRing, StopEmptiesTheQueuesAndRestartPlaysAgain) {
  auto wave = constantWave(4096, 1000);
  JSound& sound = hold(soundOf(wave, 1, 100));
  ASSERT_EQ(xMixerQueueSound(1, &sound), 0);
  xMixerFill(250);
  xMixerStopAll();
  EXPECT_EQ(sound.done, 1);
  // A stopped sound reports its full progress scale, 100 here, as if it had played to its end.
  EXPECT_EQ(sound.progress, 100);
  EXPECT_EQ(xMixerChannelIdle(-1), 1);
  xMixerFill(250);
  EXPECT_EQ(xMixerWriteIndex(), 0);  // stopped: nothing mixed
  // Drops what was played before the stop, so that played[0] below is the first byte after the
  // restart.
  plat::clearNullAudioPlayed();
  JSound& again = hold(soundOf(wave));
  // A stopped mixer still takes sounds into its queues; they are mixed once it restarts.
  ASSERT_EQ(xMixerQueueSound(1, &again), 0);
  xMixerRestart();
  xMixerFill(250);
  plat::advanceNullAudio(47);
  std::vector<uint8_t> played = plat::nullAudioPlayed();
  // One buffer of 1024 16-bit samples. The first is put together low byte first and is 500, since
  // 1000 plays at half scale by default.
  ASSERT_GE(played.size(), 2048u);
  EXPECT_EQ(static_cast<int16_t>(played[0] | (played[1] << 8)), 500);
}

// deviceId -1 stands for the mapper. format is the format mixed for, 64 with 16-bit samples and 32
// with 8-bit ones, or 0 when power-up fails.
struct DeviceCase {
  const char* name;
  std::vector<plat::NullAudioDevice> devices;
  int16_t result;
  int16_t deviceId;
  int16_t format;
};

// refused is a mask of WAVE_FORMAT_ bits that the device will not open; volume false makes its
// volume calls fail.
plat::NullAudioDevice device(bool volume = true, plat::DWORD refused = 0, bool failOpen = false) {
  plat::NullAudioDevice d = plat::defaultNullAudioDevice();
  d.failVolume = !volume;
  d.refusedFormats = refused;
  d.failOpen = failOpen;
  return d;
}

TEST(MixerDeviceChoice, TableOfDevices) {
  const DeviceCase cases[] = {
      {"no device", {}, kMixerNoDevice, -1, 0},
      {"mapper wins ties", {device(), device()}, 0, -1, 64},
      {"working volume scores", {device(false), device(true)}, 0, 1, 64},
      {"cannot open", {device(true, 0, true)}, kMixerOpenFailed, -1, 0},
      // The 16-bit choice fails; the fallback opens 8-bit stereo and mixes for it.
      {"falls back to 8-bit", {device(true, plat::WAVE_FORMAT_2M16)}, 0, -1, 32},
  };
  for (const DeviceCase& c : cases) {
    plat::stepNullAudioByHand();
    plat::setNullAudioDevices(c.devices);
    EXPECT_EQ(xMixerPowerup(-1, kMixerFormatMono16, 0), c.result) << c.name;
    EXPECT_EQ(xMixerOutputFormat(), c.format) << c.name;
    // The device id and the opened format mean something only after a successful power-up, so the
    // deviceId of a failing row is not compared.
    if (c.result == 0) {
      EXPECT_EQ(xMixerDeviceId(), c.deviceId) << c.name;
      EXPECT_EQ(plat::nullAudioLastFormat().wBitsPerSample, c.format == 64 ? 16 : 8) << c.name;
    }
    xMixerPowerdown();
  }
  // The device list outlives a test, so the default is put back for whatever runs next.
  plat::stepNullAudioByHand();
  plat::setNullAudioDevices({plat::defaultNullAudioDevice()});
  // Format 16 is turned down with the no-device code although the default device is present.
  EXPECT_EQ(xMixerPowerup(-1, 16, 0), kMixerNoDevice);
}

TEST(MixerPowerup, RunningOutOfMemoryClosesTheDevice) {
  plat::stepNullAudioByHand();
  plat::setNullAudioDevices({plat::defaultNullAudioDevice()});
  xMemFailAfter(10);  // the tenth of 64 buffers fails
  EXPECT_EQ(xMixerPowerup(-1, kMixerFormatMono16, 0), kMixerNoMemory);
  // Turns the forced failure off again; otherwise it could hit later allocations.
  xMemFailAfter(-1);
  // A power-up that fails halfway must leave nothing behind: no open device and no buffers. The
  // next power-up then works as usual.
  EXPECT_FALSE(xMixerIsOpen());
  EXPECT_EQ(xMixerBufferData(0), nullptr);
  EXPECT_EQ(xMixerPowerup(-1, kMixerFormatMono16, 0), 0);
  xMixerPowerdown();
}

TEST(MixerMasterVolume, LevelsOnBothSides) {
  // There is no level to read while the mixer is closed, so this has to run before the power-up.
  EXPECT_EQ(xMixerGetMasterVolume(), -1);
  plat::stepNullAudioByHand();
  plat::setNullAudioDevices({plat::defaultNullAudioDevice()});
  ASSERT_EQ(xMixerPowerup(-1, kMixerFormatMono16, 0), 0);
  xMixerSetMasterVolume(5);
  EXPECT_EQ(xMixerGetMasterVolume(), 5);
  xMixerPowerdown();
}

}  // namespace
