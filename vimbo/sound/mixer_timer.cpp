/*
 * Calls SoundMixer::Refill from a periodic platform timer. Start hands the mixer's address to the
 * callback as its user value, so the mixer has to stay alive until that timer is stopped.
 */
#include "vimbo/sound/mixer_timer.h"

#include "plat/mmtimer.h"
#include "vimbo/sound/sound_mixer.h"

namespace vimbo {
namespace {

void RefillFromTimer(plat::UINT, plat::UINT, uintptr_t user, uintptr_t, uintptr_t) {
  reinterpret_cast<SoundMixer*>(user)->Refill();
}

class PlatformMixerTimer : public MixerTimer {
 public:
  uint32_t Start(uint32_t periodMs, uint32_t resolutionMs, SoundMixer* mixer) override {
    return plat::timeSetEvent(periodMs, resolutionMs, RefillFromTimer, reinterpret_cast<uintptr_t>(mixer),
                              plat::TIME_PERIODIC);
  }
  void Stop(uint32_t id) override { plat::timeKillEvent(id); }
};

}  // namespace

MixerTimer& MultimediaMixerTimer() {
  // The object keeps no timer ids, so one instance can serve several mixers.
  static PlatformMixerTimer timer;
  return timer;
}

}  // namespace vimbo
