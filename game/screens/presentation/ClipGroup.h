#pragma once
// The spoken number of a clip sequence: the clips that say it (1100 + n of
// the numbers file), played in turn. It reports its marker (-1 or -2) as
// one clip: ET_ClipStarted when its first clip begins, ET_ClipFinished
// when its last clip ends, sent at once to its sequence.

#include <cstdint>

#include "duvo/core/EventHandler.h"
#include "duvo/core/xAllocator.h"

class ClipStep;

class ClipGroup : public EventHandler {
 public:
  static constexpr int16_t kNumberClipBase = 1100;

  ClipGroup(EventHandler* sequence, int16_t marker) : EventHandler(sequence), marker_(marker) {}
  ~ClipGroup() override;

  int HandleEvent(Msg& event) override;

  // The clips for number n (extra: the tenths, which only tell a new value).
  void SetNumber(int32_t number, int32_t extra);
  void Play();
  void Unload();
  int32_t Length();
  int16_t Marker() const { return marker_; }
  int32_t Number() const { return number_; }
  int32_t Extra() const { return extra_; }
  xVector<int16_t> ClipIds() const;
  // The clips that say n, as the numbers file would hold them (empty for 0).
  static xVector<int16_t> ClipsOf(int32_t n);
  // True when every clip is registered as a clip of the numbers file.
  static bool Sayable(const xVector<int16_t>& clips);

 private:
  void DeleteSteps();

  xVector<ClipStep*> steps_;
  int16_t marker_ = -1;
  int32_t number_ = 0;
  int32_t extra_ = 0;
};
