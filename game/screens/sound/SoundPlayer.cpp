/*
 * Holds the process-wide sound state and the behaviour both variants build on: handing out table
 * entries, marking them as playing, and routing notices. LoadSound reserves an entry, PlaySound
 * marks it and records who played it, and the variant later calls Notify, which reaches that
 * player's HandleEvent and from there its parent. The master resets the shared state when it is
 * made and clears it when it goes, so it should be made before the other instances, which look it
 * up in their constructor.
 */
#include "game/screens/sound/SoundPlayer.h"

#include <cstdio>
#include <cstring>

#include "duvo/core/EventArgs.h"
#include "duvo/core/EventCodes.h"
#include "duvo/core/xAllocator.h"
#include "duvo/core/xError.h"
#include "duvo/core/xErrorCodes.h"
#include "duvo/media/SrfManager.h"

namespace {
SoundPlayerShared shared;

void clearEntry(SoundEntry& e) { e = SoundEntry{}; }
}  // namespace

SoundPlayerShared& xSoundPlayers() { return shared; }

SoundPlayer::SoundPlayer(EventHandler* owner, int16_t master) : EventHandler(owner) {
  if (master) {
    isMaster_ = 1;
    shared.master = this;
    for (SoundEntry& e : shared.entries) clearEntry(e);
    for (int c = 0; c < kSoundChannels; ++c) {
      // Channel volumes and mute flags set before the master exists are lost here; the master
      // volume and the sound-off switch are kept.
      shared.channelVolume[c] = 1.0;
      shared.muted[c] = 0;
      shared.channelEnd[c] = 0;
    }
    for (ResumeEntry& r : shared.resume) r = ResumeEntry{};
    shared.clock.Reset();
    shared.settingsChanged = 1;
  } else {
    master_ = shared.master;
    // Being among the master's children lets the master's destructor find this instance and clear
    // its link.
    if (master_) master_->AddChild(this);
  }
}

SoundPlayer::~SoundPlayer() {
  if (isMaster_) {
    // Entries that other instances loaded are cleared too, so an entry number they still hold now
    // names a free entry.
    for (int32_t i = 0; i < kMaxSounds; ++i)
      if (shared.entries[i].inUse) clearEntry(shared.entries[i]);
    // Instances outliving the master no longer reach it.
    for (int32_t i = 0; i < GetChildCount(); ++i) {
      if (auto* player = dynamic_cast<SoundPlayer*>(GetChild(i))) player->master_ = nullptr;
    }
    if (shared.master == this) shared.master = nullptr;
    shared.variant = kSoundVariantNone;
    shared.suspended = 0;
  } else if (master_) {
    master_->RemoveChild(this);
  }
}

// Called from the variants' destructors and not from the base one, because UnloadSound and
// HandOver are virtual and must still reach the variant's versions.
void SoundPlayer::ReleaseHoldings() {
  // An instance gone while a sound it loaded or played is still listed would
  // leave the master, and the resource manager, a dangling pointer.
  SoundPlayer* heir = !isMaster_ && shared.master ? shared.master : nullptr;
  for (int32_t i = 0; i < kMaxSounds; ++i) {
    SoundEntry& e = shared.entries[i];
    if (!e.inUse) continue;
    if (e.notified == this) {
      e.notified = nullptr;
      e.playing = 0;
      e.startNotified = 0;
    }
    if (e.owner != this) continue;
    if (heir) {
      HandOver(i, heir);
    } else {
      UnloadSound(i);
    }
  }
  savedCount_ = 0;
}

// Only the owner changes: a sound that is playing goes on, and its notices still reach the
// instance that played it.
void SoundPlayer::HandOver(int32_t entry, SoundPlayer* heir) { shared.entries[entry].owner = heir; }

void SoundPlayer::execute() {
  if (isMaster_) {
    // The setters only raise this flag, so any number of changes between two steps costs one
    // ApplyVolumes.
    if (shared.settingsChanged) {
      ApplyVolumes();
      shared.settingsChanged = 0;
    }
    return;
  }
  EventHandler::execute();
}

int32_t SoundPlayer::ResourceIndex(int32_t id, const char* type) {
  SrfManager* manager = SrfManager::Get();
  return manager ? manager->FindResourceById(id, type) : -1;
}

void SoundPlayer::SaveForRestore(int32_t resourceIndex) {
  SrfManager* manager = SrfManager::Get();
  if (!manager) return;
  const int32_t id = SrfManager::ParseNumberedName(manager->GetName(resourceIndex).c_str());
  const xString type = manager->GetType(resourceIndex);
  // One notice per registration with the manager, that is per loaded sound:
  // the first sound of the resource not yet given up goes (a playing one
  // stays, and the swap waits for it).
  for (int32_t i = 0; i < kMaxSounds; ++i) {
    // If entries 4 and 9 hold the same resource and neither is playing, the first notice saves and
    // unloads 4; the second no longer matches 4 and takes 9.
    SoundEntry& e = shared.entries[i];
    if (!e.inUse || e.owner != this || e.resourceId != id || type != e.typeName) continue;
    bool known = false;
    for (int32_t k = 0; k < savedCount_; ++k) known |= saved_[k].entry == i;
    if (!known && savedCount_ < kMaxSounds) saved_[savedCount_++] = Saved{i, resourceIndex};
    if (!e.playing) UnloadSound(i);
    return;
  }
}

void SoundPlayer::Restore(int32_t resourceIndex) {
  SrfManager* manager = SrfManager::Get();
  if (!manager) return;
  const int32_t id = SrfManager::ParseNumberedName(manager->GetName(resourceIndex).c_str());
  const xString type = manager->GetType(resourceIndex);
  int32_t kept = 0;
  for (int32_t k = 0; k < savedCount_; ++k) {
    const Saved s = saved_[k];
    // Entries of other resources move down to close the gaps: with saved indexes 7, 3, 7,
    // restoring 7 leaves just the 3, in first place. A reload goes into the old entry number,
    // which callers may still hold.
    if (s.resourceIndex != resourceIndex) {
      saved_[kept++] = s;
      continue;
    }
    // An entry kept loaded (it was playing) needs no reload.
    if (!shared.entries[s.entry].inUse) LoadSound(id, type.c_str(), s.entry);
  }
  savedCount_ = kept;
}

int SoundPlayer::HandleEvent(Msg& event) {
  switch (event.GetCode()) {
    case ET_Start:
      SetActive(1);
      break;
    case ET_Stop:
      SetActive(0);
      break;
    case ET_ResourceRelease:
      SaveForRestore(static_cast<int32_t>(EventArgs::ResourceEntry(event)));
      break;
    case ET_ResourceRestore:
      Restore(static_cast<int32_t>(EventArgs::ResourceEntry(event)));
      break;
    case ET_SoundStarted:
    case ET_SoundFinished:
      // The notice came in from Notify; it is posted onward, not sent, and is dropped while this
      // player is inactive.
      if (GetActive()) {
        Msg notice = EventArgs::MakeInt(event.GetCode(), EventArgs::IntArg(event));
        PostEvent(GetParent(), notice);
      }
      break;
    default:
      break;
  }
  return EventHandler::HandleEvent(event);
}

void SoundPlayer::Start() {}

int32_t SoundPlayer::LoadSound(int32_t id, const char* type, int32_t entry) {
  // A valid number is taken even when that entry is in use, and its old content is cleared.
  // LoadFromItsFile relies on this: it reserves an entry and then has LoadSoundData fill the same
  // one.
  if (!ValidEntry(entry)) {
    entry = -1;
    for (int32_t i = 0; i < kMaxSounds && entry < 0; ++i)
      if (!shared.entries[i].inUse) entry = i;
    if (entry < 0) {
      xThrow(ERR_TOO_MANY_SOUNDS);
      return -1;
    }
  }
  SoundEntry& e = shared.entries[entry];
  clearEntry(e);
  std::snprintf(e.typeName, sizeof e.typeName, "%s", type ? type : "");
  e.resourceId = id;
  e.inUse = 1;
  e.owner = this;
  return entry;
}

int32_t SoundPlayer::LoadFromItsFile(int32_t id, const char* type, int32_t entry, bool keepOpen) {
  // Named with its class on purpose: the virtual LoadSound of a variant may call this method, and
  // would call it again without end.
  entry = SoundPlayer::LoadSound(id, type, entry);
  SrfManager* manager = SrfManager::Get();
  const int32_t index = ResourceIndex(id, type);
  SrfFileTable* table = manager && index >= 0 ? manager->Open(index, this) : nullptr;
  // The error is caught so that the file is released and the entry freed before it is raised
  // again.
  const int16_t code = xGuard([&] { LoadSoundData(table, id, type, entry); });
  if (manager && index >= 0 && (!keepOpen || code)) manager->Release(index, this);
  if (code) {
    SoundPlayer::UnloadSound(entry);
    xThrow(code);
  }
  return entry;
}

void SoundPlayer::UnloadSound(int32_t entry) {
  if (!ValidEntry(entry)) return;
  clearEntry(shared.entries[entry]);
}

// Length and channel stay readable in the entry, but it counts as free: GetSoundLength gives 0 for
// it and the next load may take it.
void SoundPlayer::ReleaseSound(int32_t entry) {
  if (!ValidEntry(entry) || !shared.entries[entry].inUse) return;
  SoundEntry& e = shared.entries[entry];
  const int32_t length = e.lengthMs;
  const int32_t channel = e.channel;
  clearEntry(e);
  e.lengthMs = length;
  e.channel = channel;
}

// The entry is cleared and its id stored as 0, so a variant that needs the id must set it after
// this call.
int32_t SoundPlayer::LoadSoundData(SrfFileTable*, int32_t, const char* type, int32_t entry) {
  return SoundPlayer::LoadSound(0, type, entry);
}

// Goes straight to the parent and past HandleEvent, so the parent hears of it even while this
// player is inactive.
void SoundPlayer::ReportAtOnce(int32_t entry) {
  Msg started = EventArgs::MakeInt(ET_SoundStarted, entry);
  PostEvent(GetParent(), started);
  Msg finished = EventArgs::MakeInt(ET_SoundFinished, entry);
  PostEvent(GetParent(), finished);
}

// `entry` must be a valid index, as it is not checked here. With no receiver left, as after
// ReleaseHoldings, the notice is dropped.
void SoundPlayer::Notify(int32_t code, int32_t entry) {
  SoundPlayer* target = shared.entries[entry].notified;
  if (!target) return;
  Msg notice = EventArgs::MakeInt(code, entry);
  if (shared.master) {
    shared.master->SendEvent(target, notice);
  } else {
    target->HandleEvent(notice);
  }
}

void SoundPlayer::PlaySound(int32_t channel, int32_t entry, int32_t, int16_t) {
  if (!ValidEntry(entry) || !shared.entries[entry].inUse || !ValidChannel(channel)) {
    // Nothing to play: reported like a missing sound, so its waiter goes on.
    ReportAtOnce(entry);
    return;
  }
  SoundEntry& e = shared.entries[entry];
  e.channel = channel;
  if (e.unavailable) {
    ReportAtOnce(entry);
    return;
  }
  // Clearing `startNotified` makes a replay announce its start again. The receiver is the instance
  // that plays, which need not be the one that loaded the sound.
  e.playing = 1;
  e.startNotified = 0;
  e.notified = this;
}

void SoundPlayer::StopChannel(int32_t) {}

int32_t SoundPlayer::GetSoundLength(int32_t entry) {
  if (!ValidEntry(entry) || !shared.entries[entry].inUse || shared.entries[entry].unavailable) return 0;
  return shared.entries[entry].lengthMs;
}

void SoundPlayer::ApplyVolumes() {}

void SoundPlayer::Suspend() {
  if (isMaster_) shared.suspended = 1;
}

void SoundPlayer::Resume() {
  if (isMaster_) shared.suspended = 0;
}

// ---- Free functions ----

void SetSoundOff(int16_t off) { shared.soundOff = off ? 1 : 0; }

// Changing the variant under a living master could pair new instances of one kind with a master of
// the other.
void ResetSoundVariant() {
  if (!shared.master) shared.variant = kSoundVariantNone;
}

void SetSoundVolume(int32_t channel, double volume) {
  if (channel < 0 || channel >= kSoundChannels) return;
  shared.channelVolume[channel] = volume;
  shared.settingsChanged = 1;
}

double GetSoundVolume(int32_t channel) {
  return channel >= 0 && channel < kSoundChannels ? shared.channelVolume[channel] : 0.0;
}

int16_t SetSoundMuted(int32_t channel, int16_t muted) {
  if (channel < 0 || channel >= kSoundChannels) return 0;
  // An old flag of 0 is also what an invalid channel returns, so 0 does not prove that anything
  // was changed.
  const int16_t old = shared.muted[channel];
  shared.muted[channel] = muted ? 1 : 0;
  shared.settingsChanged = 1;
  return old;
}

int16_t GetSoundMuted(int32_t channel) {
  return channel >= 0 && channel < kSoundChannels ? shared.muted[channel] : 0;
}

void SetMasterSoundVolume(double volume) {
  shared.masterVolume = volume;
  shared.settingsChanged = 1;
}

double GetMasterSoundVolume() { return shared.masterVolume; }
int16_t SetMusicMuted(int16_t muted) { return SetSoundMuted(kMusicChannel, muted); }
int16_t GetMusicMuted() { return GetSoundMuted(kMusicChannel); }
void SetHostVoiceVolume(double volume) { SetSoundVolume(kHostVoiceChannel, volume); }
double GetHostVoiceVolume() { return GetSoundVolume(kHostVoiceChannel); }
int16_t SetHostVoiceMuted(int16_t muted) { return SetSoundMuted(kHostVoiceChannel, muted); }
int16_t GetHostVoiceMuted() { return GetSoundMuted(kHostVoiceChannel); }
// Reads channel 3 alone, although SoundEffectSet::SetEffectsMuted changes channels 3 and 1.
int16_t GetEffectsMuted() { return GetSoundMuted(kEffectsChannel); }
