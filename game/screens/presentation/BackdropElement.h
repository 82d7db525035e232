#pragma once
// One piece of the background music: up to five 'Mn01' tracks (first id,
// first id + 1, ...) played on the music channel in an order of its own,
// each next track starting 2 s before the one playing ends.

#include <cstdint>

#include "duvo/core/EventHandler.h"

class SoundPlayer;
class xTimerService;

class BackdropElement : public EventHandler {
 public:
  static constexpr int32_t kMaxTracks = 5;
  static constexpr int32_t kOverlapMs = 2000;
  static constexpr int32_t kShortestWaitMs = 500;
  enum Order : int32_t { kRandom = 1, kInTurn = 2, kInTurnOnce = 3, kFirstThenRandom = 4 };

  BackdropElement(EventHandler* master, int32_t firstId, int32_t tracks, int32_t order);
  ~BackdropElement() override;

  int HandleEvent(Msg& event) override;

  // Makes and starts its sound player and its timer.
  void Init();
  void LoadSounds();
  void UnloadSounds();
  void Restart();
  void Stop();
  void PlayNext();
  int32_t GetTrackLength(int32_t track);
  // Milliseconds until the sound's scheduled end (its length when not playing).
  int32_t TimeToEnd(int32_t entry);
  // Milliseconds until the next track: the track's length - 2000, at least 500.
  static uint32_t NextTrackDelay(int32_t lengthMs);

  int32_t TrackCount() const { return tracks_; }
  int32_t CurrentTrack() const { return current_; }
  int32_t EntryOf(int32_t track) const { return track >= 0 && track < tracks_ ? entries_[track] : -1; }

 private:
  xTimerService* timer_ = nullptr;
  SoundPlayer* player_ = nullptr;
  int32_t firstId_ = 0;
  int32_t entries_[kMaxTracks] = {-1, -1, -1, -1, -1};
  int32_t tracks_ = 1;
  int32_t current_ = -1;
  int32_t order_ = kRandom;
  int16_t firstPlayed_ = 0;
};
