#pragma once
// A movie player with sound: the player's sound seams served by a SoundMixer.
// Event sounds of StartSound tags become channels of the mixer, a timeline's
// SoundStreamBlocks its streaming channel, and the frame clock follows the
// samples the streaming sound has had played.
//
// UI thread, under the mixer's lock whenever timelines are touched (the
// streaming read-ahead runs under that lock on the refill's thread).

#include "vimbo/core/movie_player.h"
#include "vimbo/sound/sound_mixer.h"

namespace vimbo {

class SoundingPlayer : public MoviePlayer {
 public:
  // `mixer` null: the process's mixer.
  SoundingPlayer(PlayerHost* host, SoundMixer* mixer = nullptr);
  ~SoundingPlayer() override;

  SoundMixer& mixer() { return *mixer_; }

  int StreamSyncLead(Timeline** sync) override;
  bool StreamAllowsAdvance(Timeline& timeline) override;
  void StartEventSound(Timeline& timeline, CharacterEntry& sound, const SoundInfo& info) override;
  void StartStreamSound(Timeline& timeline) override;
  void StopStreamSound(Timeline& timeline) override;
  void StopTimelineSounds(Timeline& timeline) override;
  void StopAllSounds() override;
  void StopCharacterSounds(uint16_t id) override;

 private:
  SoundMixer* mixer_;
};

}  // namespace vimbo
