#pragma once
// The sound player chosen when sound is switched off: it loads nothing it
// keeps, only the sounds' lengths, and reports every sound's start and end
// by the clock as if it had been heard.

#include "game/screens/sound/SoundPlayer.h"

class SilentSoundPlayer : public SoundPlayer {
 public:
  SilentSoundPlayer(EventHandler* owner, int16_t master) : SoundPlayer(owner, master) {}
  ~SilentSoundPlayer() override;

  void execute() override;
  int32_t LoadSound(int32_t id, const char* type, int32_t entry) override;
  int32_t LoadSoundData(SrfFileTable* table, int32_t id, const char* type, int32_t entry) override;
  void PlaySound(int32_t channel, int32_t entry, int32_t plays, int16_t flush) override;
  void StopChannel(int32_t channel) override;
};

// The timed part both variants share: schedules a play on its channel and
// reports starts and ends as their times pass (ends first, so a sound that
// follows another on its channel starts after the other's end).
void xScheduleTimedPlay(SoundEntry& entry, int32_t plays);
void xStopTimedChannel(int32_t channel);
void xReportByTimes(uint32_t now);
