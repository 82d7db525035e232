#pragma once
// The sound players' clock: the screen tick count plus an offset. An hour
// before the 32-bit wrap the offset and every stored time move on by an hour
// together, so start and end times compare as plain numbers across the
// wrap (sounds are far shorter than an hour).

#include <cstdint>

struct SoundEntry;

class PlayerClock {
 public:
  static constexpr uint32_t kShiftMs = 3600000;

  // The clock after the wrap rule ran over `entries` and `channelEnds`.
  uint32_t Advance(SoundEntry* entries, int entryCount, uint32_t* channelEnds, int channelCount);
  // The clock without the wrap rule.
  uint32_t Now() const;
  void Reset() { offset_ = 0; }

 private:
  uint32_t offset_ = 0;
};
