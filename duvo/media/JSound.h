#pragma once
// The header of one queued sound. The caller owns it (normally a sound pool)
// and keeps it alive while it is queued; the mixer fills in its length,
// progress, done flag and times as it plays.

#include <cstdint>

struct JSound {
  const uint8_t* data = nullptr;  // encoded sound; null = silence of `length` samples
  int32_t length = 0;             // samples; overwritten with the parsed length when data is set
  uint16_t progress = 0;          // progressScale x elapsed / duration while playing
  uint16_t progressScale = 0;
  int16_t done = 0;               // 1 once removed or flushed
  int16_t playsRemaining = 0;     // passes still to play
  int32_t startTime = 0;          // on the mixer's clock; both 0 until taken up
  int32_t endTime = 0;
  int16_t started = 0;            // set at take-up, cleared when the start is stamped
  // The resource's real size in bytes: the decoders never read past it. The
  // resource manager knows every resource's length, so the players carry it
  // here; the sound pool sets it from the resource's length when it loads the
  // sound. A sound with data and a size of 0 is refused by xMixerQueueSound
  // with 9 (unknown format).
  uint32_t dataSize = 0;
};
