/*
 * Stands in for sound output by keeping time. Each scheduled play gets a start and an end on the
 * shared player clock, queued behind what its channel already has, and the master's step turns
 * times that have passed into notices. Loading only measures: the decoded header is let go once
 * the length is known. Only the master advances the clock, while any instance may schedule.
 */
#include "game/screens/sound/SilentSoundPlayer.h"

#include "duvo/core/EventCodes.h"
#include "duvo/core/xError.h"
#include "duvo/core/xErrorCodes.h"
#include "duvo/media/SrfFileTable.h"
#include "duvo/media/SrfManager.h"
#include "game/screens/sound/JSoundPool.h"
#include "game/screens/sound/SoundLoading.h"

namespace {

bool passed(uint32_t time, uint32_t now) { return time <= now; }

void endChannelIfPassed(int32_t channel, uint32_t now) {
  SoundPlayerShared& s = xSoundPlayers();
  // Frees the channel only when its last scheduled play is over: if A ends at 1000 and B, queued
  // behind it, at 1500, A's finish leaves the 1500 in place.
  if (channel >= 0 && channel < kSoundChannels && passed(s.channelEnd[channel], now)) s.channelEnd[channel] = 0;
}

}  // namespace

void xScheduleTimedPlay(SoundEntry& e, int32_t plays) {
  SoundPlayerShared& s = xSoundPlayers();
  if (e.channel < 0 || e.channel >= kSoundChannels) return;
  const uint32_t now = s.clock.Now();
  // With now 5000, a channel end of 5600, a length of 400 and two plays, the sound runs from 5600
  // to 6400.
  const uint32_t start = s.channelEnd[e.channel] != 0 ? s.channelEnd[e.channel] : now;
  const uint32_t times = plays > 0 ? static_cast<uint32_t>(plays) : 1u;
  e.startTime = start;
  e.endTime = start + static_cast<uint32_t>(e.lengthMs) * times;
  s.channelEnd[e.channel] = e.endTime;
}

void xStopTimedChannel(int32_t channel) {
  SoundPlayerShared& s = xSoundPlayers();
  if (channel < 0 || channel >= kSoundChannels) return;
  for (SoundEntry& e : s.entries) {
    if (!e.inUse || e.channel != channel) continue;
    // A waiting play is dropped without a notice; a started one keeps `playing`, so its finish is
    // still reported.
    if (!e.startNotified) e.playing = 0;
    // A started sound now ends at the next step.
    e.startTime = 0;
    e.endTime = 0;
  }
  s.channelEnd[channel] = 0;
}

void xReportByTimes(uint32_t now) {
  SoundPlayerShared& s = xSoundPlayers();
  auto finishDue = [&](int32_t i) {
    SoundEntry& e = s.entries[i];
    if (!e.playing || !e.startNotified || !passed(e.endTime, now)) return;
    e.playing = 0;
    e.startNotified = 0;
    endChannelIfPassed(e.channel, now);
    SoundPlayer::Notify(ET_SoundFinished, i);
  };
  for (int32_t i = 0; i < kMaxSounds; ++i) finishDue(i);
  for (int32_t i = 0; i < kMaxSounds; ++i) {
    SoundEntry& e = s.entries[i];
    if (!e.playing || e.startNotified || !passed(e.startTime, now)) continue;
    e.startNotified = 1;
    SoundPlayer::Notify(ET_SoundStarted, i);
    // A sound whose whole time fell within one step still gets both notices in order: start 100
    // and end 130, seen at 150.
    finishDue(i);
  }
}

SilentSoundPlayer::~SilentSoundPlayer() { ReleaseHoldings(); }

void SilentSoundPlayer::execute() {
  if (IsMaster()) {
    SoundPlayerShared& s = xSoundPlayers();
    xReportByTimes(s.clock.Advance(s.entries, kMaxSounds, s.channelEnd, kSoundChannels));
  }
  SoundPlayer::execute();
}

int32_t SilentSoundPlayer::LoadSound(int32_t id, const char* type, int32_t entry) {
  return LoadFromItsFile(id, type, entry, false);
}

int32_t SilentSoundPlayer::LoadSoundData(SrfFileTable* table, int32_t id, const char* type, int32_t entry) {
  entry = SoundPlayer::LoadSoundData(table, id, type, entry);
  SoundEntry& e = xSoundPlayers().entries[entry];
  e.resourceId = id;
  // Only the length is kept: the sound is loaded to be measured.
  const bool ownPool = !JSoundPool::IsStarted();
  if (ownPool) JSoundPool::Start();
  const int16_t code = xLoadSoundHeader(e, table);
  JSoundPool::FreeRef(e.sound);
  if (ownPool) JSoundPool::Stop();
  // Raised only after the pool is stopped again, so a failed load leaves no pool running that was
  // started here.
  if (code) xThrow(code);
  return entry;
}

void SilentSoundPlayer::PlaySound(int32_t channel, int32_t entry, int32_t plays, int16_t flush) {
  SoundPlayer::PlaySound(channel, entry, plays, flush);
  if (!ValidEntry(entry)) return;
  SoundEntry& e = xSoundPlayers().entries[entry];
  // An unavailable sound is left out: it was reported at once and never set playing, so no finish
  // would clear the channel end it left behind.
  if (e.inUse && !e.unavailable && e.playing) xScheduleTimedPlay(e, plays);
}

void SilentSoundPlayer::StopChannel(int32_t channel) {
  if (channel == -1) {
    for (int32_t c = 0; c < kSoundChannels; ++c) xStopTimedChannel(c);
  } else {
    xStopTimedChannel(channel);
  }
}
