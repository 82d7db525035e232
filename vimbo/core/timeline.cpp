#include "vimbo/core/timeline.h"

#include "vimbo/core/display_list.h"
#include "vimbo/core/movie_player.h"
#include "vimbo/core/movie_stream.h"
#include "vimbo/core/swf_tags.h"

namespace vimbo {
namespace {

bool EqualsIgnoringCase(const char* a, const char* b) {
  auto upper = [](unsigned char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; };
  while (*a && *b) {
    if (upper(*a) != upper(*b)) return false;
    ++a;
    ++b;
  }
  return *a == *b;
}

}  // namespace

Timeline::~Timeline() {
  StopSounds();
  if (displayList) displayList->DetachTimeline(this);
}

bool Timeline::IsMovie() const { return owner && static_cast<const Timeline*>(owner) == this; }

bool Timeline::AllDataIn() const {
  // A sprite's tags lie whole inside its DefineSprite tag.
  if (!IsMovie()) return true;
  return owner->framesLoaded >= kAllFramesLoaded;
}

void Timeline::InitSprite(MovieStream* movie, const CharacterEntry& sprite, PlacedObject* object, DisplayList* list) {
  owner = movie;
  reader.Init(sprite.data.data, 0, sprite.data.length);
  firstTag = 0;
  length = sprite.data.length;
  frameCount = sprite.spriteFrameCount;
  depth = object->depth;
  placedObject = object;
  if (list) list->AttachTimeline(this);
}

void Timeline::ChargeTags(int64_t units) {
  if (owner && owner->player) owner->player->ChargeTags(units);
}

void Timeline::NotifyDone(int code) {
  if (owner && owner->player) owner->player->NotifyHost(code);
}

void Timeline::Rewind() {
  reader.Init(reader.data, firstTag, length);
  seeking = false;
  seekRewind = false;
  frame = -1;
  label = MovieSpan{};
  ended = false;
}

int Timeline::DispatchTag() {
  if (ended) return kDispatchEnded;
  if (streamError) return streamError;
  if (!reader.data) return kDispatchIncomplete;
  // A movie that makes its timelines pass a million tags in one step
  // continues at the next tick, as if its data were still arriving.
  if (OverTickBudget()) return kDispatchIncomplete;
  ChargeTags(1);
  int code = reader.ReadTagHeader(length);
  if (code < 0) {
    // Once every byte is in, running out of tags (no End tag, or a last tag
    // longer than the data) ends the timeline as End would.
    if (AllDataIn()) {
      ended = true;
      return kDispatchEnded;
    }
    return kDispatchIncomplete;
  }
  tagCode = code;
  if (owner) owner->bytesShared = true;
  RunTagHandler(code);
  // Whatever the handler read, the next tag starts at this tag's end.
  reader.pos = reader.tagEnd;
  reader.AlignBits();
  return streamError;
}

int Timeline::DispatchUntil(int target) {
  while (frame < target) {
    int result = DispatchTag();
    if (result != 0) return result;
  }
  return 0;
}

int Timeline::SeekFrame(int target, bool replay) {
  if (streamError) return streamError;
  if (IsMovie() && !owner->headerParsed) return kDispatchIncomplete;
  if (!placedObject) {
    if (!IsMovie() || !displayList) return kStreamNoMemory;
    CharacterEntry* root = owner->FindCharacter(kMovieRootId);
    if (!root) {
      root = owner->DefineCharacter(kMovieRootId);
      if (root) root->type = CharacterType::MovieRoot;
    }
    if (!root || root->type != CharacterType::MovieRoot) return kStreamNoMemory;
    PlaceInfo info;
    info.flags = kPlaceCharacter | kPlaceMatrix | kPlaceCxform;
    info.character = root;
    info.depth = depth;
    PlacedObject* object = displayList->PlaceObject(&displayList->root, info);
    if (!object) return kStreamNoMemory;
    object->timeline = this;
    placedObject = object;
  }
  if (!replay) {
    if (SeekPending()) {
      int result = ResumeSeek();
      if (result != 0) return result;
    }
    return DispatchUntil(target);
  }
  // A new seek replaces one that has not finished.
  seekTarget = target;
  seekRewind = target < frame;
  streamRestart = true;
  // Asked for when the tick's tag budget is spent, the seek waits whole for a
  // later step, so a storm of go-tos costs nothing more in this one.
  if (OverTickBudget()) return kDispatchIncomplete;
  return ResumeSeek();
}

int Timeline::ResumeSeek() {
  if (!seekRewind) return FinishSeek();
  seekRewind = false;
  Rewind();
  PlacedObject* object = placedObject;
  PlacedObject* old = displayList ? displayList->MergeBegin(object) : nullptr;
  int result = FinishSeek();
  if (displayList) ChargeTags(displayList->MergeAfterSeek(object, old));
  return result;
}

int Timeline::FinishSeek() {
  seeking = true;
  int result = DispatchUntil(seekTarget - 1);
  // Cut by the tick's tag budget (or waiting for data): the frames still to be
  // passed over stay suppressed until the seek ends at a later step.
  if (result == kDispatchIncomplete) return result;
  seeking = false;
  // The target frame itself may be cut too: the seek stays pending (its
  // passed frames done) so that the next step reaches the frame, rather than
  // leaving a stopped timeline short of it for good.
  int reached = DispatchUntil(seekTarget);
  if (reached != kDispatchIncomplete) seekTarget = -1;
  return reached;
}

void Timeline::ContinueSeek() {
  if (SeekPending()) ResumeSeek();
}

bool Timeline::OverTickBudget() const { return owner && owner->player && owner->player->OverTickBudget(); }

void Timeline::AdvanceFrame() {
  if (!playing) return;
  int target = frame + 1;
  if (IsMovie() && target > owner->framesLoaded) target = owner->framesLoaded;
  int result = SeekFrame(target, false);
  if (result == 0 || result == kDispatchIncomplete) return;
  if (result < 0) {
    StopSounds();
    playing = false;
    NotifyDone(0);
    return;
  }
  StopSounds();
  NotifyDone(1);
  // Timelines loop. One that never showed a frame has nothing to loop over.
  if (frame > 0) SeekFrame(0, true);
  else playing = false;
}

void Timeline::Play() {
  streamRestart = true;
  playing = true;
}

void Timeline::Stop() {
  playing = false;
  StopSounds();
  NotifyDone(1);
}

void Timeline::GotoFrame(int target) {
  Stop();
  SeekFrame(target < 0 ? 0 : target, true);
}

int Timeline::FindLabel(const char* text) {
  if (!reader.data || !text) return -1;
  TagReader scan(reader.data, firstTag, length);
  int count = 0;
  for (;;) {
    // A search the tick's tag budget cuts finds nothing this time.
    if (OverTickBudget()) return -1;
    ChargeTags(1);
    int code = scan.ReadTagHeader(length);
    if (code < 0 || code == kTagEnd) return -1;
    if (code == kTagShowFrame) ++count;
    if (code == kTagFrameLabel && EqualsIgnoringCase(scan.ReadStringInPlace(), text)) return count;
    scan.pos = scan.tagEnd;
  }
}

void Timeline::StopSounds() {
  // The streaming channel comes with the sound mixer; without one there is nothing to end.
  if (streamChannel && owner && owner->player) owner->player->StopStreamSound(*this);
  streamChannel = nullptr;
  if (IsMovie()) streamPrebuffer = true;
}

}  // namespace vimbo
