/*
 * Maps effect types to entries of the shared sound table and plays them through a player of the
 * set's own. Attach has to come first, because loading and playing do nothing without a player.
 * Types are loaded into one static table that all sets read, while start and finish notices come
 * back through HandleEvent to the set whose player played the sound.
 */
#include "game/screens/sound/SoundEffectSet.h"

#include "duvo/core/EventArgs.h"
#include "duvo/core/EventCodes.h"
#include "duvo/media/SharedConstants.h"
#include "game/screens/sound/SoundPlayer.h"

namespace {

constexpr int32_t kResourceOfType[SoundEffectSet::kTypes + 1] = {
    0, 2000, 2001, 2012, 2002, 2003, 2004, 2013, 2005, 2006, 2007,
    2008, 2020, 2009, 2010, 2011, 2014, 2016, 2017, 2018, 2019,
};

SoundEffectSet* tableOwner = nullptr;
int32_t effectTable[SoundEffectSet::kTypes + 1] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                                    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

template <class Visit>
void inLoadOrder(Visit visit) {
  for (int32_t t = 1; t <= 11; ++t) visit(t);
  for (int32_t t = 13; t <= 20; ++t) visit(t);
  visit(12);
}

}  // namespace

SoundEffectSet::SoundEffectSet(EventHandler* parent, int16_t owner) : EventHandler(parent) {
  // The first owner keeps the table while it lives: a second set with the flag would otherwise
  // wipe entries that are already loaded.
  if (owner && !tableOwner) {
    tableOwner = this;
    for (int32_t& entry : effectTable) entry = -1;
  }
}

SoundEffectSet::~SoundEffectSet() {
  if (tableOwner == this) {
    tableOwner = nullptr;
    for (int32_t t = 1; t <= kTypes; ++t) {
      if (effectTable[t] >= 0 && player_) player_->UnloadSound(effectTable[t]);
      effectTable[t] = -1;
    }
  }
  if (player_) {
    player_->StopChannel(kEffectsChannel);
    player_->StopChannel(kSecondEffectsChannel);
    // A set that is not the owner leaves its sounds in the table: the player's destructor hands
    // them to the master, so their entry numbers stay good for the other sets.
    delete player_;
  }
}

int32_t SoundEffectSet::ResourceIdOf(int32_t type) { return ValidType(type) ? kResourceOfType[type] : type; }

int32_t SoundEffectSet::EntryOf(int32_t type) { return ValidType(type) ? effectTable[type] : -1; }

void SoundEffectSet::Attach() {
  if (player_) return;
  player_ = GetSoundPlayer(this, 0);
  if (player_) player_->Start();
}

void SoundEffectSet::Load(int32_t type) {
  // An entry of 0 or more may have been loaded by another set; it is used as it is and not loaded
  // again.
  if (!ValidType(type) || effectTable[type] >= 0 || !player_) return;
  effectTable[type] = player_->LoadSound(ResourceIdOf(type), cResTypeSound, -1);
}

void SoundEffectSet::Unload(int32_t type) {
  if (!ValidType(type) || effectTable[type] < 0 || !player_) return;
  player_->UnloadSound(effectTable[type]);
  effectTable[type] = -1;
}

void SoundEffectSet::Play(int32_t type, int32_t plays, int32_t channel) {
  if (!ValidType(type) || effectTable[type] < 0 || !player_) return;
  // The sound may have been loaded through another set's player; PlaySound makes this player the
  // receiver of its notices.
  player_->PlaySound(channel, effectTable[type], plays, 0);
}

void SoundEffectSet::StopChannel(int32_t channel) {
  if (player_) player_->StopChannel(channel);
}

void SoundEffectSet::PreloadAll() {
  inLoadOrder([this](int32_t t) { Load(t); });
}

void SoundEffectSet::UnloadAll() {
  inLoadOrder([this](int32_t t) { Unload(t); });
}

int32_t SoundEffectSet::FindType(const Msg& notice) {
  const int32_t entry = EventArgs::IntArg(notice);
  // Types not loaded hold -1, so without the check on `entry` a notice carrying -1 would match the
  // first of them.
  for (int32_t t = 1; t <= kTypes; ++t)
    if (effectTable[t] == entry && entry >= 0) return t;
  return -1;
}

int16_t SoundEffectSet::SetEffectsMuted(int16_t muted) {
  // Both calls are made before the old flags are combined, so each channel changes whatever the
  // other held; old flags 1 and 0 return 0.
  const int16_t wasEffects = SetSoundMuted(kEffectsChannel, muted);
  const int16_t wasSecond = SetSoundMuted(kSecondEffectsChannel, muted);
  return wasEffects && wasSecond ? 1 : 0;
}

int SoundEffectSet::HandleEvent(Msg& event) {
  switch (event.GetCode()) {
    case ET_Start:
      // An inactive player passes no notices on, so after ET_Stop a sound still running ends
      // without ET_EffectFinished.
      if (player_) player_->SetActive(1);
      PostEventCode(GetParent(), ET_Started);
      break;
    case ET_Stop:
      if (player_) player_->SetActive(0);
      PostEventCode(GetParent(), ET_Stopped);
      break;
    case ET_SoundStarted:
      if (event.GetSender() == player_) SendEventCode(GetParent(), ET_EffectStarted);
      break;
    case ET_SoundFinished:
      if (event.GetSender() == player_) SendEventCode(GetParent(), ET_EffectFinished);
      break;
    default:
      break;
  }
  return EventHandler::HandleEvent(event);
}
