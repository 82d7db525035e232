#pragma once
// A mixer on the null audio backend with its refill timer fired by hand: the
// virtual clock plays what was queued, the test refills, and the capture is
// what a listener would have heard.

#include <cstdint>
#include <vector>

#include "plat/waveout.h"
#include "vimbo/sound/sound_mixer.h"

namespace vimbo::test {

class ManualTimer : public MixerTimer {
 public:
  uint32_t Start(uint32_t periodMs, uint32_t, SoundMixer*) override {
    ++starts;
    period = periodMs;
    running = true;
    return 7;
  }
  void Stop(uint32_t) override { running = false; }
  int starts = 0;
  uint32_t period = 0;
  bool running = false;
};

class MixerFixture {
 public:
  MixerFixture() {
    plat::stepNullAudioByHand();
    plat::setNullAudioDevices({plat::defaultNullAudioDevice()});
    plat::clearNullAudioPlayed();
    mixer.Init();
  }
  ~MixerFixture() { mixer.Shutdown(); }

  // Plays `ms` of virtual time in 10 ms steps, refilling after each.
  void Play(int ms) {
    for (int t = 0; t < ms; t += 10) {
      plat::advanceNullAudio(10);
      mixer.Refill();
    }
  }
  // The captured output as 16-bit stereo frames (left, right interleaved).
  std::vector<int16_t> Heard() const {
    std::vector<uint8_t> bytes = plat::nullAudioPlayed();
    std::vector<int16_t> out(bytes.size() / 2);
    for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return out;
  }

  ManualTimer timer;
  SoundMixer mixer{&timer};
};

// A raw 16-bit mono 22050 Hz sound (format 0x3A) of the given samples.
struct RawSound {
  explicit RawSound(std::vector<int16_t> s, uint8_t format = 0x3A) : samples(std::move(s)) {
    record.format = format;
    record.data = reinterpret_cast<const uint8_t*>(samples.data());
    record.length = static_cast<int32_t>(samples.size() * 2);
    record.sampleCount = static_cast<uint32_t>(samples.size() / SoundChannelsOf(format));
  }
  static int SoundChannelsOf(uint8_t format) { return (format & 1) ? 2 : 1; }
  std::vector<int16_t> samples;
  SoundRecord record;
};

// Starts an event channel of `sound` with `info`; returns the start's result.
int StartEvent(SoundMixer& mixer, const RawSound& sound, const SoundInfo& info = SoundInfo{}, const void* key = nullptr);

}  // namespace vimbo::test
