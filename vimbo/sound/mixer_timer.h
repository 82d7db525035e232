#pragma once
// The periodic timer that refills the mixer's buffers. The default one is a
// multimedia timer (a thread of its own); tests put in one they fire by hand.

#include <cstdint>

namespace vimbo {

class SoundMixer;

class MixerTimer {
 public:
  virtual ~MixerTimer() = default;
  // Starts calling SoundMixer::Refill on `mixer` every `periodMs`; returns a
  // non-zero id, or 0 when no timer could be set.
  virtual uint32_t Start(uint32_t periodMs, uint32_t resolutionMs, SoundMixer* mixer) = 0;
  // Stops it; after the return the refill does not run again (unless Stop is
  // called from the refill itself, which then ends by itself).
  virtual void Stop(uint32_t id) = 0;
};

// The multimedia timer of the platform.
MixerTimer& MultimediaMixerTimer();

}  // namespace vimbo
