// Choosing the sound player's variant once per process, and powering the
// mixer up.
#include <new>
#include <string>

#include "duvo/core/xError.h"
#include "duvo/core/xErrorCodes.h"
#include "duvo/media/xMixer.h"
#include "game/screens/sound/MixerSoundPlayer.h"
#include "game/screens/sound/SilentSoundPlayer.h"

void PowerUpMixer() {
  const int16_t result = xMixerPowerup(-1, kMixerFormatMono16, 0);
  switch (result) {
    case 0: return;
    case 1: xThrow(ERR_NO_SOUND_DRIVER); return;
    case 2: xThrow(ERR_NO_16BIT_SOUND); return;
    case 3: xThrow(ERR_SOUND_BUSY); return;
    case 4: xThrow(ERR_NO_MEMORY); return;
    case 5: xThrow(ERR_NO_RESOURCES); return;
    default:
      // The subject has to be set before the raise, which ends this call.
      xSetErrorSubject(std::to_string(result).c_str());
      xThrow(ERR_MIXER_POWERUP);
  }
}

int16_t PowerUpSound() {
  SoundPlayerShared& s = xSoundPlayers();
  // The first choice stands, so switching sound off later has no effect until the variant is
  // forgotten, by ResetSoundVariant or when the master is destroyed.
  if (s.variant != kSoundVariantNone) return s.variant;
  if (s.soundOff) {
    s.variant = kSoundVariantSilent;
    return s.variant;
  }
  const int16_t code = xGuard([] { PowerUpMixer(); });
  if (code) xThrow(code);
  // Set only after a successful power-up; a failure leaves the variant open, so the next call
  // tries again.
  s.variant = kSoundVariantMixer;
  return s.variant;
}

SoundPlayer* GetSoundPlayer(EventHandler* owner, int16_t master) {
  SoundPlayer* player = nullptr;
  switch (PowerUpSound()) {
    case kSoundVariantSilent: player = new (std::nothrow) SilentSoundPlayer(owner, master); break;
    case kSoundVariantMixer: player = new (std::nothrow) MixerSoundPlayer(owner, master); break;
    default: return nullptr;
  }
  // The non-throwing `new` above gives null when memory runs out, which is raised here as the
  // program's own error code.
  if (!player) xThrow(ERR_NO_MEMORY);
  return player;
}
