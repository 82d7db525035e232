/*
 * Keeps stored sound times comparable across the 32-bit wrap: once the clock is within kShiftMs of
 * it, the offset and the stored times move on by kShiftMs together. A time of 0 counts as unset
 * and stays.
 */
#include "game/screens/sound/PlayerClock.h"

#include "game/screens/presentation/ScreenClock.h"
#include "game/screens/sound/SoundEntry.h"

uint32_t PlayerClock::Now() const { return xScreenTickCount() + offset_; }

uint32_t PlayerClock::Advance(SoundEntry* entries, int entryCount, uint32_t* channelEnds, int channelCount) {
  uint32_t now = Now();
  if (now < 0xFFFFFFFFu - kShiftMs + 1u) return now;
  offset_ += kShiftMs;
  for (int i = 0; i < entryCount; ++i) {
    if (entries[i].startTime != 0) entries[i].startTime += kShiftMs;
    if (entries[i].endTime != 0) entries[i].endTime += kShiftMs;
  }
  for (int c = 0; c < channelCount; ++c) {
    if (channelEnds[c] == 0) continue;
    channelEnds[c] += kShiftMs;
    if (channelEnds[c] == 0) channelEnds[c] = 1;
  }
  return Now();
}
