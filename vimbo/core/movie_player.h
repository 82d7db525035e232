#pragma once
// The player of one play: layer 0 (the movie itself), its display list, the
// frame clock, the action passes and the view layout. UI thread; every call
// that touches timelines runs under the mixer's lock once sound exists.
// The player's deliberate departures are listed in vimbo/DEPARTURES.md.

#include <cstdint>

#include "vimbo/core/display_list.h"
#include "vimbo/core/movie_stream.h"
#include "vimbo/core/player_host.h"
#include "vimbo/core/sound_info.h"

namespace vimbo {

enum ScaleMode : int {
  kScaleShowAll = 0,
  kScaleNoBorder = 1,
  kScaleExactFit = 2,
  kScaleNoScale = 3,
  kAlignLeft = 0x10,
  kAlignRight = 0x20,
  kAlignTop = 0x40,
  kAlignBottom = 0x80,
};

class MoviePlayer : public MovieStream {
 public:
  // Executed actions allowed in one pass (tags replayed or scanned for them
  // count only toward the tick's tag budget).
  static constexpr int64_t kActionLimit = 200000;
  // Frames one tick may catch up (a streaming sound far ahead must not stall the host).
  static constexpr int kMaxFramesPerTick = 8;
  static constexpr int kMaxGetUrlsPerPass = 32;
  // Tags all timelines may dispatch in one frame step (or in the start); the
  // rest waits for the next tick, so no movie can hold the host for long.
  static constexpr int64_t kTagsPerTick = 1000000;

  // The host may be null (nothing is shown, the timer never runs).
  explicit MoviePlayer(PlayerHost* host);
  ~MoviePlayer() override;

  // Layer `number` (only 0 exists); layer 0 holding data is reset unless `keep`.
  MovieStream* GetLayer(int number, bool keep);
  void Reset();
  // Starts the frame timer once the movie has started; false when it cannot run.
  bool StartPlay();
  void StopPlay();
  // One frame step; `timerTick` says the tick came from the frame timer.
  void FrameTick(bool timerTick);
  // Recomputes the view transform; mode 1 redraws now, 2 invalidates, 0 neither.
  void UpdateLayout(int mode);
  // The bitmap is gone (size change): the whole view must be drawn again.
  // Virtual: the renderer that owns the frame buffer destroys its bitmap too.
  virtual void DropFrameBuffer();
  // Runs the queued action lists (one pass, not re-entrant).
  void RunActions();
  // The timeline a SetTarget path names, seen from `from`; null when it names nothing.
  Timeline* ResolveTargetPath(PlacedObject* from, const char* path);
  // Layer number named by a path segment ("_level<digits>"), or -1.
  static int LevelNumber(const char* segment, int length);
  // Reports the play done to the host.
  void NotifyHost(int code);
  // Counts dispatched, replayed or scanned tags toward the tick's budget.
  void ChargeTags(int64_t units) { tickWork += units; }
  // Counts one executed action toward the pass's limit.
  void CountAction();
  // The tick's tag budget is spent: timelines wait for the next tick.
  bool OverTickBudget() const { return tickWork > tagsPerTick; }
  // First frame of layer 0 (from DataComplete): start, timer, first actions, layout.
  void StartLayerZero();

  // Seams for the sound mixer, which comes with its own issue.
  // Lead of the first active streaming sound over its timeline's frame, or -1
  // when no streaming sound leads; `sync` receives that timeline.
  virtual int StreamSyncLead(Timeline** sync);
  // Whether a timeline with a streaming channel may advance now.
  virtual bool StreamAllowsAdvance(Timeline& timeline) { return true; }
  virtual void StartEventSound(Timeline& timeline, CharacterEntry& sound, const SoundInfo& info) {}
  virtual void StartStreamSound(Timeline& timeline) {}
  virtual void StopStreamSound(Timeline& timeline) {}
  // Ends the event sounds a timeline started.
  virtual void StopTimelineSounds(Timeline& timeline) {}
  virtual void StopAllSounds() {}
  // Stops the sounds playing a sound character of this id (before it is freed).
  virtual void StopCharacterSounds(uint16_t id) {}

  PlayerHost* host() const { return host_; }

  DisplayList scene;
  bool highQuality = true;
  int readAheadSeconds = 5;
  int scaleMode = kScaleShowAll;
  bool started = false;
  bool timerRunning = false;
  uint32_t nextFrameTime = 0;
  int actionNesting = 0;
  bool actionLimitReached = false;
  int64_t actionWork = 0;
  int64_t tickWork = 0;
  int64_t tagsPerTick = kTagsPerTick;  // tests lower it to cut work into ticks

 private:
  void ExecuteList(MovieSpan list, uint32_t slot, char** urls, int& urlCount);

  PlayerHost* host_;
  bool inFrameTick_ = false;
};

}  // namespace vimbo
