/*
 * Looks up voice sequences by number and relays what they report. AddSequence builds and loads a
 * sequence ahead of time, so Play only has to find and start it. Events climb from ClipStep
 * through ClipSequence to HandleEvent here, which sends them on to the parent. The sequencer owns
 * its sequences, and StopAll has an effect only once Init has obtained a player.
 */
#include "game/screens/presentation/ClipSequencer.h"

#include <new>

#include "duvo/core/EventArgs.h"
#include "duvo/core/EventCodes.h"
#include "duvo/core/xError.h"
#include "duvo/core/xErrorCodes.h"
#include "game/screens/presentation/ClipSequence.h"
#include "game/screens/sound/SoundPlayer.h"

ClipSequencer::~ClipSequencer() {
  // The channel is silenced first, so that queued clips are stopped before their sounds are
  // unloaded.
  if (player_) player_->StopChannel(kHostVoiceChannel);
  for (auto& [number, sequence] : sequences_) {
    sequence->Unload();
    delete sequence;
  }
  sequences_.clear();
  delete player_;
}

void ClipSequencer::Init() {
  if (player_) return;
  player_ = GetSoundPlayer(this, 0);
  if (player_) player_->Start();
}

ClipSequence* ClipSequencer::Find(int32_t number) const {
  auto found = sequences_.find(number);
  return found == sequences_.end() ? nullptr : found->second;
}

void ClipSequencer::AddSequence(int32_t number, int16_t c1, int16_t c2, int16_t c3, int16_t c4, int16_t c5) {
  // A number already in use keeps its first clips; the new ones are ignored.
  if (Find(number)) return;
  auto* sequence = new (std::nothrow) ClipSequence(this, number);
  if (!sequence) xThrow(ERR_NO_MEMORY);
  // Stored before its clips are added, so a failure raised while adding them leaves the sequence
  // to the destructor.
  sequences_[number] = sequence;
  // ClipSequence::AddClip drops empty slots, so 7, -3, 9 becomes a sequence of two clips.
  for (int16_t clip : {c1, c2, c3, c4, c5}) sequence->AddClip(clip);
  sequence->Load();
}

// The clip id serves as the sequence number too, so Play(clipId) plays it.
void ClipSequencer::AddClip(int16_t clipId) { AddSequence(clipId, clipId, -3, -3, -3, -3); }

void ClipSequencer::Play(int32_t number) {
  if (ClipSequence* sequence = Find(number)) {
    sequence->Play();
    return;
  }
  // No such sequence: reported as played at once, so no screen waits on it.
  Msg started = EventArgs::MakeInt(ET_SequenceStarted, number);
  SendEvent(GetParent(), started);
  Msg finished = EventArgs::MakeInt(ET_SequenceFinished, number);
  SendEvent(GetParent(), finished);
}

void ClipSequencer::StopAll() {
  if (player_) player_->StopChannel(kHostVoiceChannel);
}

void ClipSequencer::SetNumber(int32_t number, int32_t spoken) {
  if (ClipSequence* sequence = Find(number)) sequence->SetNumber(spoken, 0);
}

// 12340 ms gives 12 and (340 + 50) / 100 = 3. The extra value ranges up to 10 for positive times,
// as 12960 ms gives 12 and 10.
void ClipSequencer::SetSeconds(int32_t number, int32_t milliseconds) {
  if (ClipSequence* sequence = Find(number))
    sequence->SetNumber(milliseconds / 1000, (milliseconds % 1000 + 50) / 100);
}

int32_t ClipSequencer::GetLength(int32_t number) {
  ClipSequence* sequence = Find(number);
  return sequence ? sequence->Length() : 0;
}

int ClipSequencer::HandleEvent(Msg& event) {
  switch (event.GetCode()) {
    case ET_ClipStarted:
    case ET_ClipFinished:
    case ET_SequenceStarted:
    case ET_SequenceFinished: {
      // A copy is sent because the original still goes to the base handler below.
      Msg copy = event;
      SendEvent(GetParent(), copy);
      break;
    }
    case ET_Start:
      PostEventCode(GetParent(), ET_Started);
      break;
    case ET_Stop:
      PostEventCode(GetParent(), ET_Stopped);
      break;
    default:
      break;
  }
  return EventHandler::HandleEvent(event);
}
