/*
 * Chains music tracks by a timer. PlayNext picks a track by order_, plays it on the music channel
 * and sets timer 0 to expire shortly before the track's end; the expiry, arriving in HandleEvent,
 * calls PlayNext again. With kInTurnOnce the expiry is reported to the parent instead and the
 * chain stops there. Init has to come before Restart, because without player and timer nothing
 * sounds and nothing follows.
 */
#include "game/screens/presentation/BackdropElement.h"

#include <algorithm>
#include <new>

#include "duvo/core/EventArgs.h"
#include "duvo/core/EventCodes.h"
#include "duvo/core/xError.h"
#include "duvo/core/xErrorCodes.h"
#include "duvo/core/xTimerService.h"
#include "duvo/media/SharedConstants.h"
#include "game/screens/presentation/ScreenClock.h"
#include "game/screens/sound/SoundPlayer.h"

// The clamp keeps every track index inside entries_ and keeps tracks_ above zero, which the modulo
// operations in PlayNext depend on.
BackdropElement::BackdropElement(EventHandler* master, int32_t firstId, int32_t tracks, int32_t order)
    : EventHandler(master), firstId_(firstId), tracks_(std::clamp(tracks, 1, kMaxTracks)), order_(order) {}

BackdropElement::~BackdropElement() {
  if (player_) {
    player_->StopChannel(kMusicChannel);
    // The entries are given back through player_, so this has to come before the player is
    // deleted.
    UnloadSounds();
    delete player_;
  }
  delete timer_;
}

void BackdropElement::Init() {
  if (!player_) {
    player_ = GetSoundPlayer(this, 0);
    if (player_) player_->Start();
  }
  if (!timer_) {
    timer_ = new (std::nothrow) xTimerService(this);
    if (!timer_) xThrow(ERR_NO_MEMORY);
  }
}

void BackdropElement::LoadSounds() {
  if (!player_) return;
  // Slots that already hold an entry are skipped, so a repeated call does not load a track twice.
  for (int32_t t = 0; t < tracks_; ++t)
    if (entries_[t] == -1) entries_[t] = player_->LoadSound(firstId_ + t, cResTypeSound, -1);
}

void BackdropElement::UnloadSounds() {
  for (int32_t t = 0; t < tracks_; ++t) {
    if (entries_[t] == -1) continue;
    if (player_) player_->UnloadSound(entries_[t]);
    entries_[t] = -1;
  }
}

void BackdropElement::Restart() {
  // Clearing firstPlayed_ makes kFirstThenRandom open with track 0 again, and current_ = -1 does
  // the same for the orders that go in turn.
  firstPlayed_ = 0;
  current_ = -1;
  PlayNext();
}

void BackdropElement::Stop() {
  if (player_) player_->StopChannel(kMusicChannel);
  if (timer_) timer_->Clear(0);
}

uint32_t BackdropElement::NextTrackDelay(int32_t lengthMs) {
  // In signed arithmetic: a track shorter than 2 s still waits 500 ms.
  const int64_t wait = static_cast<int64_t>(lengthMs) - kOverlapMs;
  // A length of 5000 waits 3000. A length of 2100 leaves 100 and is raised to 500, and a length of
  // 0 gives 500 as well instead of wrapping to a huge unsigned wait.
  return static_cast<uint32_t>(std::max<int64_t>(wait, kShortestWaitMs));
}

void BackdropElement::PlayNext() {
  switch (order_) {
    case kRandom:
      xScreenSeedRandom(xScreenTickCount());
      current_ = xScreenRandom() % tracks_;
      break;
    case kFirstThenRandom:
      if (!firstPlayed_ || tracks_ < 2) {
        current_ = 0;
        firstPlayed_ = 1;
      } else {
        xScreenSeedRandom(xScreenTickCount());
        // Track 0 is left out after its first turn: with 4 tracks a random value of 7 gives 7 % 3
        // + 1 = 2. The test for fewer than two tracks above keeps this from dividing by zero.
        current_ = xScreenRandom() % (tracks_ - 1) + 1;
      }
      break;
    default:  // in turn
      current_ = current_ == -1 ? 0 : (current_ + 1) % tracks_;
      break;
  }
  if (entries_[current_] == -1) LoadSounds();
  if (player_) player_->PlaySound(kMusicChannel, entries_[current_], 1, 0);
  if (timer_) {
    timer_->Clear(0);
    // TimeToEnd is asked after PlaySound, so that it can use the end the player has scheduled for
    // this track. An end 62000 ms away sets the timer to 60000.
    timer_->Set(0, NextTrackDelay(TimeToEnd(entries_[current_])), 0);
  }
}

int32_t BackdropElement::TimeToEnd(int32_t entry) {
  // The music channel plays its sounds one after another: a track queued
  // behind another ends its length after that one. Counting from the end
  // the player has scheduled keeps the next track 2 s ahead of it, where a
  // plain length would queue a further 2 s of music with every track.
  SoundPlayerShared& players = xSoundPlayers();
  if (entry < 0 || entry >= kMaxSounds) return 0;
  const SoundEntry& e = players.entries[entry];
  if (!e.playing || e.endTime == 0) return player_ ? player_->GetSoundLength(entry) : 0;
  // An end already past gives a negative value, which NextTrackDelay raises to its minimum.
  return static_cast<int32_t>(e.endTime - players.clock.Now());
}

int32_t BackdropElement::GetTrackLength(int32_t track) {
  if (!player_ || track < 0 || track >= tracks_) return 0;
  return player_->GetSoundLength(entries_[track]);
}

int BackdropElement::HandleEvent(Msg& event) {
  switch (event.GetCode()) {
    case ET_Start:
      if (player_) player_->SetActive(1);
      PostEventCode(GetParent(), ET_Started);
      break;
    case ET_Stop:
      // A timer left running would call PlayNext and put music back on the stopped channel.
      if (timer_) timer_->Clear(0);
      if (player_) {
        player_->StopChannel(kMusicChannel);
        player_->SetActive(0);
      }
      PostEventCode(GetParent(), ET_Stopped);
      break;
    case ET_TimerExpired:
      if (order_ == kInTurnOnce) {
        PostEventCode(GetParent(), ET_SoundFinished);
      } else {
        PlayNext();
      }
      break;
    case ET_SoundStarted:
    case ET_SoundFinished: {
      Msg notice = EventArgs::MakeInt(event.GetCode(), EventArgs::IntArg(event));
      PostEvent(GetParent(), notice);
      break;
    }
    default:
      break;
  }
  return EventHandler::HandleEvent(event);
}
