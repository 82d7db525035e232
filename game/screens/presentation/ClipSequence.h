#pragma once
// A numbered run of voice clips (and at most one spoken number) played one
// after another on the host voice channel. It tells its sequencer when its
// first clip begins (ET_SequenceStarted) and its last clip ends
// (ET_SequenceFinished), at the latest 10 s after it was played, or 10 s
// after its full length once it began.

#include <cstdint>

#include "duvo/core/EventHandler.h"
#include "duvo/core/xAllocator.h"

class ClipGroup;
class xTimerService;

class ClipSequence : public EventHandler {
 public:
  static constexpr uint32_t kWatchdogMs = 10000;

  ClipSequence(EventHandler* sequencer, int32_t number);
  ~ClipSequence() override;

  int HandleEvent(Msg& event) override;

  // -1 or -2 adds the spoken number (once); any other id a clip.
  void AddClip(int16_t clipId);
  void Load();
  void Unload();
  void Play();
  void SetNumber(int32_t number, int32_t extra);
  int32_t Length();

  int32_t Number() const { return number_; }
  const xVector<int16_t>& ClipIds() const { return clipIds_; }
  ClipGroup* Group() const { return group_; }
  bool IsPlaying() const { return playing_ != 0; }

 private:
  void ReportStart();
  void ReportEnd();
  void Arm(uint32_t ms);

  int32_t number_ = 0;
  xVector<EventHandler*> steps_;  // ClipStep and the one ClipGroup, in order
  xVector<int16_t> clipIds_;
  ClipGroup* group_ = nullptr;
  xTimerService* timer_ = nullptr;
  int16_t started_ = 0;
  int16_t finished_ = 0;
  int16_t playing_ = 0;
};
