#pragma once
// The round screens turn the host's voice to the sound-effects setting for
// their last seconds (the "five seconds left" warning is spoken on the host
// voice channel) and give the player's setting back afterwards.
//
// Only what the screen changed is given back: when the player has changed
// the host-voice setting in the control panel since, that newer choice
// stands and nothing is restored. Game thread only.

#include <cstdint>

class HostVoiceMuteSave {
 public:
  // Keeps the current flag (once until the next Restore) and sets `muted`.
  void Save(int16_t muted);
  // Puts the kept flag back when the screen's value is still in place.
  void Restore();
  void Forget() { saved_ = 0; }
  bool IsSaved() const { return saved_ != 0; }

 private:
  int16_t kept_ = 0;
  int16_t set_ = 0;
  int16_t saved_ = 0;
};
