#pragma once
// Up to 100 animations on one sprite scene. Each owns a scene record and
// plays a chain of entries: a run of consecutive frames of a drawable at a
// position, depth and frame rate, repeated, forwards or backwards. Entries
// queue behind the running chain, blocks of entries can loop, frames can
// carry cues (stamp into the background, hold, signal), and reveal entries
// uncover a picture through the rectangles of their frames. Game thread only.

#include <cstdint>

#include "duvo/core/xPoint.h"
#include "duvo/core/xRect.h"

class SpriteScene;
class xDrawable;

// Entry flags above the 11-bit repeat count.
constexpr uint16_t kEntryCountMask = 0x07FF;
constexpr uint16_t kEntryReveal = 0x0800;
constexpr uint16_t kEntryBackwards = 0x1000;
constexpr uint16_t kEntryLoopStart = 0x2000;
constexpr uint16_t kEntryHoldAtEnd = 0x4000;
constexpr uint16_t kEntryStampAtEnd = 0x8000;
constexpr uint16_t kHoldForever = 0xFFFF;
// Alloc(-2) asks for any free animation; -1 addresses all of them.
constexpr int16_t kAnyAnimation = -2;
constexpr int16_t kAllAnimations = -1;

struct AnimationRecord {
  uint32_t bank = 0;  // elapsed milliseconds not yet spent on frames
  int16_t frame = 0;
  int16_t current = -1;
  int16_t queued = -1;
  int16_t loopStart = -1;
  int16_t loopEnd = -1;
  int16_t sceneRecord = -1;
  uint16_t hold = 0;
  int16_t use = 0;  // 0 free, 1 in use, 2 in use and kept when stopped
};

struct AnimationEntry {
  xDrawable* drawable = nullptr;  // null: a pause of a number of frames
  int32_t param = 0;
  xPoint offset;
  int16_t next = -1;
  int16_t first = 0;
  int16_t last = 0;
  int16_t depth = 0;
  // Milliseconds per frame, 0 = one frame per Tick. 32 bits, so that the
  // slowest rates (1 to 3 hundredths of a frame per second) still fit.
  int32_t frameTime = 0;
  uint16_t countAndFlags = 0;
  // The animation the entry was added to: a chain is never followed into
  // another animation's entries through a link left behind.
  int16_t owner = -1;
};

class AnimationList {
 public:
  static constexpr int16_t kMaxAnimations = 100;
  static constexpr int16_t kMaxEntries = 200;

  AnimationList() = default;
  AnimationList(const AnimationList&) = delete;
  AnimationList& operator=(const AnimationList&) = delete;

  // The virtual operations, in slot order.
  virtual void Attach(SpriteScene* scene, const xRect* rect);
  virtual ~AnimationList();
  virtual int16_t AllocKept(int16_t index);
  virtual void Free(int16_t index);
  virtual int16_t IsValid(int16_t index);
  virtual void SetDepth(int16_t index, int16_t depth);
  virtual void MoveBy(int16_t index, int16_t dx, int16_t dy);
  // rate in hundredths of frames per second (0 = one frame per Tick).
  virtual int16_t AddEntry(int16_t index, xDrawable* drawable, int16_t first, uint16_t countAndFlags, int16_t depth,
                           uint16_t rate, int32_t param, xPoint offset);
  virtual void SetHold(int16_t index, uint16_t count);
  virtual void ClearHold(int16_t index);
  virtual uint16_t GetHold(int16_t index);
  virtual int16_t IsHeldForever(int16_t index);
  virtual void Pause();
  virtual void Resume();
  virtual void Stop(int16_t index);
  virtual void Finish(int16_t index);
  virtual int16_t Advance(int16_t index, int16_t frames);
  virtual void EndLoop(int16_t index);
  virtual int16_t GetSceneRecord(int16_t index);
  virtual int16_t GetFrame(int16_t index);
  virtual int16_t IsDone(int16_t index);
  virtual int16_t FramesLeft(int16_t index);
  virtual void Tick();
  virtual int16_t UsesDrawable(xDrawable* drawable);
  virtual int16_t CheckCues(int16_t index);
  // Raises ERR_NO_MEMORY with 100 animations in use or an index outside 0-99.
  virtual int16_t Alloc(int16_t index);
  virtual void FreeRecord(int16_t index);
  // Raises ERR_NO_MEMORY with 200 entries in use.
  virtual int16_t AllocEntry();
  virtual void FreeEntry(int16_t entry);
  virtual void FreeChain(int16_t from, int16_t to);

  const AnimationRecord& Animation(int16_t index) const { return animations_[index]; }
  const AnimationEntry& Entry(int16_t entry) const { return entries_[entry]; }
  int16_t AnimationsInUse() const { return inUse_; }
  int16_t EntriesInUse() const { return entriesInUse_; }

 private:
  bool EntryInUse(int16_t entry) const {
    return entry >= 0 && entry < entryMark_ && (entries_[entry].countAndFlags & kEntryCountMask) != 0;
  }
  bool OwnedBy(int16_t entry, int16_t index) const { return EntryInUse(entry) && entries_[entry].owner == index; }
  int Count(int16_t entry) const { return entries_[entry].countAndFlags & kEntryCountMask; }
  void RefreshSceneRecord(int16_t index);
  void FreeChains(AnimationRecord& a);

  AnimationRecord animations_[kMaxAnimations];
  int16_t inUse_ = 0;
  int16_t mark_ = 0;
  AnimationEntry entries_[kMaxEntries];
  int16_t entriesInUse_ = 0;
  int16_t entryMark_ = 0;
  SpriteScene* scene_ = nullptr;
  xRect rect_;
  uint32_t lastTick_ = 0;
  int16_t paused_ = 0;
};
