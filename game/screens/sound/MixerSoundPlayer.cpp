/*
 * Plays the sounds of the entry table, which all players share through xSoundPlayers, by queueing
 * their pool headers on the mixer. Each play is also given times, so the table stays meaningful
 * while the mixer is off. On the master, execute fills the mixer, collects finished headers and
 * turns their progress and done flags into start and finish notices. Suspend gives up headers,
 * files and mixer but keeps the entries; until Resume reloads them, notices come from the times
 * alone.
 */
#include "game/screens/sound/MixerSoundPlayer.h"

#include "duvo/core/EventCodes.h"
#include "duvo/core/xError.h"
#include "duvo/core/xErrorCodes.h"
#include "duvo/media/SrfFileTable.h"
#include "duvo/media/SrfManager.h"
#include "duvo/media/xMixer.h"
#include "game/screens/sound/JSoundPool.h"
#include "game/screens/sound/SilentSoundPlayer.h"
#include "game/screens/sound/SoundLoading.h"

namespace {

constexpr uint16_t kProgressScale = 100;
constexpr uint32_t kFillLeadMs = 250;

SoundPlayerShared& S() { return xSoundPlayers(); }

}  // namespace

MixerSoundPlayer::~MixerSoundPlayer() {
  ReleaseHoldings();
  if (!IsMaster()) return;
  for (int32_t i = 0; i < kMaxSounds; ++i) {
    SoundEntry& e = S().entries[i];
    if (!e.inUse) continue;
    JSoundPool::FreeRef(e.sound);
    // While suspended the entries hold no open files, Suspend having released them already.
    if (!S().suspended) ReleaseFile(e);
  }
  // The silence headers need no freeing of their own, as Stop frees every header still in use.
  for (ResumeEntry& r : S().resume) r = ResumeEntry{};
  JSoundPool::Stop();
  xMixerStopAll();
  xMixerPowerdown();
}

void MixerSoundPlayer::ReleaseFile(SoundEntry& e) {
  if (e.resourceId == 0) return;
  SrfManager* manager = SrfManager::Get();
  const int32_t index = ResourceIndex(e.resourceId, e.typeName);
  if (manager && index >= 0 && e.owner) manager->Release(index, e.owner);
}

void MixerSoundPlayer::HandOver(int32_t entry, SoundPlayer* heir) {
  SoundEntry& e = S().entries[entry];
  // The open file changes users with the sound.
  SrfManager* manager = SrfManager::Get();
  const int32_t index = e.resourceId != 0 ? ResourceIndex(e.resourceId, e.typeName) : -1;
  // The heir opens the file before this player releases it, so the file is not without a user in
  // between. While suspended there is no open file to pass on.
  if (manager && index >= 0 && !S().suspended) {
    (void)manager->Open(index, heir);
    manager->Release(index, this);
  }
  SoundPlayer::HandOver(entry, heir);
}

void MixerSoundPlayer::Start() {
  if (!IsMaster()) return;
  xMixerRestart();
  JSoundPool::Start();
}

int32_t MixerSoundPlayer::LoadSound(int32_t id, const char* type, int32_t entry) {
  // The file stays open while the sound is loaded, except while suspended.
  return LoadFromItsFile(id, type, entry, S().suspended == 0);
}

int32_t MixerSoundPlayer::LoadSoundData(SrfFileTable* table, int32_t id, const char* type, int32_t entry) {
  entry = SoundPlayer::LoadSoundData(table, id, type, entry);
  SoundEntry& e = S().entries[entry];
  e.resourceId = id;
  const bool suspended = S().suspended != 0;
  // Suspend has stopped the pool, so it is started for this one load and the header is dropped
  // again right after; Resume loads a lasting one.
  if (suspended) JSoundPool::Start();
  // The error comes back as a code and is raised only at the end, so a failed load while suspended
  // still stops the pool first.
  const int16_t code = xLoadSoundHeader(e, table);
  if (suspended) {
    JSoundPool::FreeRef(e.sound);
    JSoundPool::Stop();
  }
  if (code) {
    JSoundPool::FreeRef(e.sound);
    xThrow(code);
  }
  return entry;
}

void MixerSoundPlayer::UnloadSound(int32_t entry) {
  if (!ValidEntry(entry)) return;
  SoundEntry& e = S().entries[entry];
  if (!S().suspended && e.inUse) {
    JSoundPool::FreeRef(e.sound);
    // ReleaseFile reads the resource id, type and owner from the entry, so it runs before the base
    // class unloads that entry.
    ReleaseFile(e);
  }
  SoundPlayer::UnloadSound(entry);
}

// Frees the header only; unlike UnloadSound it does not release the file here.
void MixerSoundPlayer::ReleaseSound(int32_t entry) {
  if (!ValidEntry(entry)) return;
  if (!S().suspended) JSoundPool::FreeRef(S().entries[entry].sound);
  SoundPlayer::ReleaseSound(entry);
}

// Queued with kKeep because ReportMixerProgress reads the done flag from this header after the
// sound has ended. A full channel is no error for the caller: the entry stops playing and its
// listener is told at once. Other codes are raised again.
void MixerSoundPlayer::QueueEntry(int32_t entry, int32_t plays) {
  SoundEntry& e = S().entries[entry];
  const int16_t code = xGuard([&] {
    JSoundPool::Queue(e.sound, static_cast<int16_t>(e.channel), kProgressScale, static_cast<int16_t>(plays),
                      JSoundPool::kKeep);
  });
  if (code == kPoolQueueFull) {
    e.playing = 0;
    if (e.notified) e.notified->ReportAtOnce(entry);
  } else if (code) {
    xThrow(code);
  }
}

void MixerSoundPlayer::TakeFreshHeader(SoundEntry& e) {
  // The mixer still holds the sound's header: queued a second time, one
  // header would be taken up twice and never be done. The new play gets a
  // header of its own, which takes the data over; the old one goes once the
  // mixer has finished it (the data outlives it, as the new play follows it
  // on the same channel).
  PooledSound* old = e.sound;
  if (!old || !old->queued || old->mixer.done) return;
  PooledSound* fresh = JSoundPool::Alloc();
  fresh->data = old->data;
  fresh->holdsData = old->holdsData;
  fresh->mixer.data = old->mixer.data;
  fresh->mixer.dataSize = old->mixer.dataSize;
  fresh->mixer.length = old->mixer.length;
  // From here the data belongs to the fresh header alone, so collecting the old one does not free
  // the block under the new play.
  old->holdsData = 0;
  old->action = JSoundPool::kFreeHeader;
  e.sound = fresh;
}

void MixerSoundPlayer::PlaySound(int32_t channel, int32_t entry, int32_t plays, int16_t flush) {
  // Read ahead of the base call, so that the comparison further down is with the channel of the
  // entry's previous play.
  const int32_t before = ValidEntry(entry) ? S().entries[entry].channel : -1;
  SoundPlayer::PlaySound(channel, entry, plays, flush);
  if (flush) {
    xMixerStopAll();
    xMixerRestart();
  }
  if (!ValidEntry(entry)) return;
  SoundEntry& e = S().entries[entry];
  if (!e.inUse || e.unavailable || !e.playing) return;
  // The times are set even while suspended, since they are then the only source of start and
  // finish notices and tell Resume what is left of the sound.
  xScheduleTimedPlay(e, plays);
  if (S().suspended || !e.sound) return;
  // Only a repeat on the same channel may share its data with the old header, because there the
  // new play ends after the old one.
  if (before == channel) TakeFreshHeader(e);
  QueueEntry(entry, plays > 0 ? plays : 1);
}

void MixerSoundPlayer::StopChannel(int32_t channel) {
  for (int32_t c = 0; c < kSoundChannels; ++c) {
    if (channel != -1 && channel != c) continue;
    // The timed schedule is stopped in either case; the mixer's channel is flushed only when the
    // pool and mixer are running.
    xStopTimedChannel(c);
    if (!S().suspended) JSoundPool::FlushChannel(static_cast<int16_t>(c));
  }
}

int16_t MixerSoundPlayer::MixerVolumeOf(int32_t channel) {
  if (channel < 0 || channel >= kSoundChannels || S().muted[channel]) return 0;
  // Adding 0.5 rounds to the nearest step: 0.7 x 0.5 x 256 is 89.6 and gives 90. Full volume on
  // both gives 256.
  return static_cast<int16_t>(S().masterVolume * S().channelVolume[channel] * 256.0 + 0.5);
}

void MixerSoundPlayer::ApplyVolumes() {
  for (int32_t c = 0; c < kSoundChannels; ++c) xMixerSetChannelVolume(MixerVolumeOf(c), static_cast<int16_t>(c));
}

// The mixer's queues are flushed before any header is freed, as the mixer reads headers it still
// holds. The entries keep their playing flags and times, from which Resume works out what was cut
// off.
void MixerSoundPlayer::Suspend() {
  if (!IsMaster() || S().suspended) return;
  (void)xMixerQueueSound(-1, nullptr);
  S().suspended = 1;
  for (ResumeEntry& r : S().resume) {
    if (r.entry.inUse) JSoundPool::FreeRef(r.sound);
    r = ResumeEntry{};
  }
  for (SoundEntry& e : S().entries) {
    if (!e.inUse) continue;
    JSoundPool::FreeRef(e.sound);
    ReleaseFile(e);
  }
  JSoundPool::Stop();
  xMixerStopAll();
  xMixerPowerdown();
}

void MixerSoundPlayer::ReopenAndReload(int32_t entry) {
  SoundEntry& e = S().entries[entry];
  SrfManager* manager = SrfManager::Get();
  SrfFileTable* table = nullptr;
  if (e.resourceId != 0) {
    const int32_t index = ResourceIndex(e.resourceId, e.typeName);
    if (manager && index >= 0 && e.owner) table = manager->Open(index, e.owner);
  }
  const int16_t code = xLoadSoundHeader(e, table);
  if (code) xThrow(code);
}

void MixerSoundPlayer::Resume() {
  if (!IsMaster() || !S().suspended) return;
  if (xGuard([] { PowerUpMixer(); }) != 0) {
    // The flag for suspended stays set, so sounds go on being timed and a later Resume tries
    // again.
    xErrorCode = 0;
    return;  // silent until the next activation
  }
  const uint32_t now = S().clock.Advance(S().entries, kMaxSounds, S().channelEnd, kSoundChannels);
  // What fell due meanwhile is reported before the mixer takes over.
  xReportByTimes(now);
  xMixerRestart();
  JSoundPool::Start();
  // Cleared only now that mixer and pool are running, because the other methods take this flag as
  // leave to use them.
  S().suspended = 0;
  ApplyVolumes();
  for (int32_t i = 0; i < kMaxSounds; ++i) {
    SoundEntry& e = S().entries[i];
    if (!e.inUse) continue;
    e.unavailable = 0;
    // The sound was cut off midway. Its remaining time is filled with silence, so that its finish
    // still comes from the mixer and later sounds on the channel keep their place: start 1000, end
    // 5000 and now 3000 queue 2000 ms of silence.
    if (e.playing && e.startTime < now && now < e.endTime) {
      if (!e.startNotified) {
        e.startNotified = 1;
        Notify(ET_SoundStarted, i);
      }
      ResumeEntry& r = S().resume[i];
      r.entry = e;
      r.entry.inUse = 1;
      r.entry.playing = 1;
      r.entry.startNotified = 1;
      const int16_t code = xGuard([&] {
        r.sound = JSoundPool::Silence(e.endTime - now);
        JSoundPool::Queue(r.sound, static_cast<int16_t>(e.channel), kProgressScale, 1, JSoundPool::kKeep);
      });
      if (code) {
        // No room for the silence: the sound ends now.
        JSoundPool::FreeRef(r.sound);
        r = ResumeEntry{};
        e.playing = 0;
        e.startNotified = 0;
        Notify(ET_SoundFinished, i);
      }
    }
    ReopenAndReload(i);
    // A sound that had not begun by now is queued whole, behind any silence queued before it on
    // its channel.
    if (e.playing && e.startTime >= now && !e.unavailable && e.sound) QueueEntry(i, 1);
  }
}

void MixerSoundPlayer::ReportMixerProgress() {
  // Ends first, then starts: a sound that follows another on its channel is
  // reported started after the other's end.
  for (int32_t i = 0; i < kMaxSounds; ++i) {
    SoundEntry& e = S().entries[i];
    ResumeEntry& r = S().resume[i];
    // The silence stands in for the rest of a cut-off sound, so its end is the sound's end. An
    // entry stopped in the meantime gets no notice and only its slot is cleared.
    if (r.entry.inUse && r.sound && r.sound->mixer.done) {
      JSoundPool::FreeRef(r.sound);
      r = ResumeEntry{};
      if (e.playing) {
        e.playing = 0;
        e.startNotified = 0;
        Notify(ET_SoundFinished, i);
      }
      continue;
    }
    if (e.playing && e.sound && e.startNotified && e.sound->mixer.done) {
      // The flags are cleared ahead of Notify, so that a play begun in response would not have
      // them wiped afterwards.
      e.playing = 0;
      e.startNotified = 0;
      Notify(ET_SoundFinished, i);
    }
  }
  for (int32_t i = 0; i < kMaxSounds; ++i) {
    SoundEntry& e = S().entries[i];
    // The start of a resumed sound has been reported already.
    if (S().resume[i].entry.inUse) continue;
    if (e.playing && e.sound && !e.startNotified && e.sound->mixer.progress > 0 && !WaitsBehindAnother(i)) {
      e.startNotified = 1;
      Notify(ET_SoundStarted, i);
    }
  }
}

bool MixerSoundPlayer::WaitsBehindAnother(int32_t entry) {
  // The mixer takes a sound up a little before the one ahead of it on the
  // channel is done with; its start is told after the other's end.
  const SoundEntry& e = S().entries[entry];
  for (int32_t i = 0; i < kMaxSounds; ++i) {
    const SoundEntry& o = S().entries[i];
    // Strictly earlier, so two sounds with equal start times do not hold each other back. The
    // first pass has already cleared playing for finished sounds, so a follower can be reported in
    // the same call.
    if (i != entry && o.inUse && o.playing && o.channel == e.channel && o.startTime < e.startTime) return true;
  }
  return false;
}

void MixerSoundPlayer::execute() {
  if (IsMaster()) {
    // Comes before any time is compared, because Advance may move all stored times along with the
    // clock.
    const uint32_t now = S().clock.Advance(S().entries, kMaxSounds, S().channelEnd, kSoundChannels);
    if (S().suspended) {
      xReportByTimes(now);
    } else {
      for (SoundEntry& e : S().entries) {
        if (e.playing && e.startNotified && e.endTime <= now && e.channel >= 0 && e.channel < kSoundChannels &&
            S().channelEnd[e.channel] <= now)
          S().channelEnd[e.channel] = 0;
      }
      // Filling comes first so that the flags read below are current. Collecting before reporting
      // does no harm to the notices: the entries' headers are queued with kKeep and stay readable.
      xMixerFill(kFillLeadMs);
      JSoundPool::Collect(false);
      ReportMixerProgress();
    }
  }
  SoundPlayer::execute();
}
