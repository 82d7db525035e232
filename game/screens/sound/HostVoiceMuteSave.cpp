#include "game/screens/sound/HostVoiceMuteSave.h"

#include "game/screens/sound/SoundPlayer.h"

void HostVoiceMuteSave::Save(int16_t muted) {
  const int16_t now = GetHostVoiceMuted();
  if (!saved_) kept_ = now;
  set_ = muted ? 1 : 0;
  saved_ = 1;
  SetHostVoiceMuted(set_);
}

void HostVoiceMuteSave::Restore() {
  if (!saved_) return;
  saved_ = 0;
  // A change the player made meanwhile (the control panel) is newer than
  // what the screen kept: writing the kept flag back would undo it.
  if ((GetHostVoiceMuted() ? 1 : 0) == set_) SetHostVoiceMuted(kept_);
}
