#pragma once
// The sound player that plays through the mixer: sounds are decoded into
// pool headers and queued on their channels; their start and end come from
// the mixer's progress and done flags. While the game window is inactive the
// player is suspended: the mixer is powered down and sounds are only timed,
// and a resume plays silence for the rest of a sound cut off meanwhile.

#include "game/screens/sound/SoundPlayer.h"

class MixerSoundPlayer : public SoundPlayer {
 public:
  MixerSoundPlayer(EventHandler* owner, int16_t master) : SoundPlayer(owner, master) {}
  ~MixerSoundPlayer() override;

  void execute() override;
  void Start() override;
  int32_t LoadSound(int32_t id, const char* type, int32_t entry) override;
  void UnloadSound(int32_t entry) override;
  void PlaySound(int32_t channel, int32_t entry, int32_t plays, int16_t flush) override;
  void StopChannel(int32_t channel) override;
  void ApplyVolumes() override;
  void Suspend() override;
  void Resume() override;
  int32_t LoadSoundData(SrfFileTable* table, int32_t id, const char* type, int32_t entry) override;
  void ReleaseSound(int32_t entry) override;

  // The mixer volume of a channel from the settings (0 when muted).
  static int16_t MixerVolumeOf(int32_t channel);

 protected:
  void HandOver(int32_t entry, SoundPlayer* heir) override;

 private:
  void QueueEntry(int32_t entry, int32_t plays);
  static void TakeFreshHeader(SoundEntry& e);
  void ReportMixerProgress();
  static bool WaitsBehindAnother(int32_t entry);
  static void ReleaseFile(SoundEntry& e);
  static void ReopenAndReload(int32_t entry);
};
