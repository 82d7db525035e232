#pragma once
// The frame cursor over a tag stream: a movie's main stream (MovieStream
// derives from it) or a placed sprite's own tags. Advances one frame per tick,
// dispatches each tag it passes, seeks by replaying from the first tag with
// actions and sounds suppressed. UI thread, under the mixer's lock.

#include <cstdint>

#include "vimbo/core/character_entry.h"
#include "vimbo/core/tag_reader.h"

namespace vimbo {

class DisplayList;
class MovieStream;
struct PlacedObject;
class SoundChannel;

// DispatchTag / DispatchUntil / SeekFrame results besides 0 (done) and the
// negative stream errors.
constexpr int kDispatchIncomplete = 1;
constexpr int kDispatchEnded = 2;

class Timeline {
 public:
  Timeline() = default;
  virtual ~Timeline();
  Timeline(const Timeline&) = delete;
  Timeline& operator=(const Timeline&) = delete;

  // Sets up a placed sprite's timeline over the sprite's tags and attaches it.
  void InitSprite(MovieStream* movie, const CharacterEntry& sprite, PlacedObject* object, DisplayList* list);

  // 0 handled, 1 next tag incomplete, 2 End passed, negative: the stream error.
  int DispatchTag();
  // Dispatches until `target` is the current frame; the first non-zero DispatchTag result, or 0.
  int DispatchUntil(int target);
  // 0 reached, 1 data missing, 2 end, negative error (-2 also when the root cannot be placed).
  int SeekFrame(int target, bool replay);
  // One frame step at a frame tick (only while playing).
  void AdvanceFrame();
  // A seek that an earlier step could not finish goes on, still suppressed.
  bool SeekPending() const { return seekTarget >= 0; }
  void ContinueSeek();
  void Play();
  // Stops and reports the play done.
  void Stop();
  // Stops, then seeks frame max(n, 0) with replay.
  void GotoFrame(int frame);
  // Frame of the FrameLabel matching `text` (ASCII case ignored), or -1. The reader is kept.
  int FindLabel(const char* text);
  // Ends the streaming sound (its channel belongs to the mixer).
  void StopSounds();

  bool IsMovie() const;
  // True once every byte of the stream is in: running out of tags is then the end.
  bool AllDataIn() const;
  // Bytes of tag data available to the dispatcher.
  int32_t Available() const { return length; }

  TagReader reader;
  int tagCode = -1;
  MovieStream* owner = nullptr;
  Timeline* next = nullptr;  // DisplayList's timelines
  int32_t firstTag = 0;
  int32_t length = 0;
  bool ended = false;
  int frame = -1;
  bool seeking = false;
  int seekTarget = -1;  // frame of a seek not finished yet (cut by the tick's tag budget), or -1
  bool seekRewind = false;  // that seek still has to go back to the first tag
  bool streamRestart = true;
  bool streamSkipPending = false;
  bool playing = true;
  int frameCount = 0;
  int streamError = 0;
  uint16_t depth = 0;
  MovieSpan label;  // text of the last FrameLabel passed (not necessarily terminated inside)
  DisplayList* displayList = nullptr;
  PlacedObject* placedObject = nullptr;
  bool streamPrebuffer = true;
  bool streamEnded = false;
  SoundRecord streamSound;
  SoundChannel* streamChannel = nullptr;
  int readAheadFrame = 0;
  int32_t readAheadPosition = 0;

 protected:
  void RunTagHandler(int code);
  // Goes on with the pending seek: back to the first tag when it still has to
  // (merging the objects that survive), then FinishSeek.
  int ResumeSeek();
  // Passes the frames before seekTarget suppressed, then dispatches seekTarget itself.
  int FinishSeek();
  // The tick's tag budget is spent.
  bool OverTickBudget() const;
  void NotifyDone(int code);
  void ChargeTags(int64_t units);
  // Back to the first tag with the playback state of a fresh stream.
  void Rewind();
};

}  // namespace vimbo
