#pragma once
// The mixer powered up on the null device, restarted, with helpers to read
// ring buffers and step the null clock.

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <vector>

#include "duvo/media/xMixer.h"
#include "duvo/media/xMixerView.h"
#include "plat/mmtimer.h"
#include "plat/waveout.h"

class MixerFixture : public ::testing::Test {
 public:
  static std::vector<int16_t> samples(int16_t index) {
    std::vector<int16_t> out(1024);
    std::memcpy(out.data(), xMixerBufferData(index), 2048);
    return out;
  }

 protected:
  void SetUp() override {
    plat::stepNullAudioByHand();
    plat::setNullAudioDevices({plat::defaultNullAudioDevice()});
    plat::clearNullAudioPlayed();
    ASSERT_EQ(xMixerPowerup(-1, kMixerFormatMono16, 0), 0);
    xMixerRestart();
  }
  void TearDown() override {
    xMixerPowerdown();
    plat::stepNullAudioByHand();
    plat::setNullAudioDevices({plat::defaultNullAudioDevice()});
  }
  // Queued sounds must outlive the power-down in TearDown, which flushes them.
  JSound& hold(const JSound& sound) { return held_.emplace_back(sound); }
  static int32_t now() { return static_cast<int32_t>(plat::multimediaTime()); }

 private:
  std::deque<JSound> held_;
};
