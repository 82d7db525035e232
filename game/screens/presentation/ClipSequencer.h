#pragma once
// The host's voice of a screen: numbered sequences of voice clips, each
// played by its number. The sequencer's parent hears, sent at once:
// ET_SequenceStarted 78 / ET_SequenceFinished 79 (argument 0 = the sequence
// number), and ET_ClipStarted 76 / ET_ClipFinished 77 (argument 0 = the
// clip id, or the marker -1 / -2 for the spoken number). A sequence never
// blocks the game: its start and end arrive at the latest 10 s after it was
// played, also when a clip is missing or its channel is full.

#include <cstdint>

#include "duvo/core/EventHandler.h"
#include "duvo/core/xAllocator.h"

class ClipSequence;
class SoundPlayer;

class ClipSequencer : public EventHandler {
 public:
  explicit ClipSequencer(EventHandler* parent) : EventHandler(parent) {}
  ~ClipSequencer() override;

  int HandleEvent(Msg& event) override;

  // Makes and starts its own player (which only silences the voice channel).
  void Init();
  // Five clip ids, -3 for an empty slot; each number is added once.
  void AddSequence(int32_t number, int16_t c1, int16_t c2, int16_t c3, int16_t c4, int16_t c5);
  void AddClip(int16_t clipId);
  void Play(int32_t number);
  // Silences the host voice channel: every queued clip ends and reports its end.
  void StopAll();
  void SetNumber(int32_t number, int32_t spoken);
  // Whole seconds as the number, the rounded tenths as its extra value.
  void SetSeconds(int32_t number, int32_t milliseconds);
  int32_t GetLength(int32_t number);
  void Prepare(int32_t) {}
  void Release(int32_t) {}

  ClipSequence* Find(int32_t number) const;

 private:
  xMap<int32_t, ClipSequence*> sequences_;
  SoundPlayer* player_ = nullptr;
};
