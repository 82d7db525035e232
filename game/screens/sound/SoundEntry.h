#pragma once
// One loaded sound of the sound players' shared table, and the copy the
// mixer player keeps of a sound cut off by a suspend.

#include <cstdint>

class SoundPlayer;
struct PooledSound;

struct SoundEntry {
  char typeName[8] = {};      // the resource type, "Mn01" for the game's sounds
  int32_t resourceId = 0;     // 0 when loaded from data already found
  SoundPlayer* owner = nullptr;     // the instance that loaded it
  SoundPlayer* notified = nullptr;  // the instance that played it last
  int16_t playing = 0;
  int16_t startNotified = 0;
  int16_t unavailable = 0;    // the resource was missing or cannot be played
  int16_t inUse = 0;
  int32_t lengthMs = 0;       // one play
  int32_t channel = -1;
  PooledSound* sound = nullptr;  // mixer player: the decoded header, null while suspended or unavailable
  uint32_t startTime = 0;     // on the player clock
  uint32_t endTime = 0;
};

struct ResumeEntry {
  SoundEntry entry;
  PooledSound* sound = nullptr;  // the silence that stands in for the rest of the sound
};
