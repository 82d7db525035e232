#pragma once
// One voice clip of a clip sequence: an 'Mn01' sound on the host voice
// channel, played through its own sound player. Its start and end reach its
// parent at once as ET_ClipStarted / ET_ClipFinished (argument 0 = the clip id).

#include <cstdint>

#include "duvo/core/EventHandler.h"

class SoundPlayer;

class ClipStep : public EventHandler {
 public:
  static constexpr int16_t kNoClip = -3;

  explicit ClipStep(EventHandler* parent) : EventHandler(parent) {}
  ~ClipStep() override;

  int HandleEvent(Msg& event) override;

  // Makes and starts its player and stores the clip.
  void Init(int16_t clipId);
  void Load();
  void Unload();
  void Play();
  int32_t Length();
  int16_t ClipId() const { return clipId_; }
  int32_t Entry() const { return entry_; }

 private:
  SoundPlayer* player_ = nullptr;
  int32_t entry_ = -1;
  int16_t clipId_ = kNoClip;
};
