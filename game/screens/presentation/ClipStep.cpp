/*
 * Plays a single sound through a player of its own and translates that player's events into clip
 * events for the parent. Init obtains the player and stores the id, and Load must follow to get
 * the entry that Play and Length use. Unload returns the entry, after which Load can fetch it
 * again.
 */
#include "game/screens/presentation/ClipStep.h"

#include "duvo/core/EventArgs.h"
#include "duvo/core/EventCodes.h"
#include "duvo/media/SharedConstants.h"
#include "game/screens/sound/SoundPlayer.h"

ClipStep::~ClipStep() {
  Unload();
  delete player_;
}

void ClipStep::Init(int16_t clipId) {
  if (!player_) {
    player_ = GetSoundPlayer(this, 0);
    if (player_) player_->Start();
  }
  clipId_ = clipId;
}

void ClipStep::Load() {
  if (!player_) return;
  player_->SetActive(1);
  // The test keeps a repeated Load from taking a second entry that Unload would not return.
  if (entry_ == -1) entry_ = player_->LoadSound(clipId_, cResTypeSound, -1);
}

void ClipStep::Unload() {
  if (!player_) return;
  if (entry_ != -1) {
    player_->UnloadSound(entry_);
    entry_ = -1;
  }
  player_->SetActive(0);
}

void ClipStep::Play() {
  if (player_) player_->PlaySound(kHostVoiceChannel, entry_, 1, 0);
}

int32_t ClipStep::Length() { return player_ ? player_->GetSoundLength(entry_) : 0; }

int ClipStep::HandleEvent(Msg& event) {
  const int32_t code = event.GetCode();
  // Only the own player's events may be labelled with this clip id.
  if ((code == ET_SoundStarted || code == ET_SoundFinished) && event.GetSender() == player_) {
    Msg clip = EventArgs::MakeShort(code == ET_SoundStarted ? ET_ClipStarted : ET_ClipFinished, clipId_);
    SendEvent(GetParent(), clip);
  }
  return EventHandler::HandleEvent(event);
}
