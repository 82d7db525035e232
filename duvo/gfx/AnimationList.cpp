/*
 * Plays chains of frame entries and shows each animation's current frame through its scene record.
 * Entries sit in one shared table, linked by index and marked with their owner; a record points at
 * its running chain, its waiting chain and the bounds of a loop. Tick turns elapsed milliseconds
 * into single steps of Advance, which moves between frames and entries, updates the scene record
 * and then checks cues. A cue can set a hold that Tick waits on. Attach has to come before Alloc,
 * because a record gets its scene record only while a scene is set.
 */
#include "duvo/gfx/AnimationList.h"

#include <algorithm>

#include "duvo/core/xClock.h"
#include "duvo/core/xError.h"
#include "duvo/core/xErrorCodes.h"
#include "duvo/gfx/SpriteImage.h"
#include "duvo/gfx/SpriteScene.h"
#include "duvo/gfx/xDrawable.h"
#include "duvo/gfx/xRectOps.h"

namespace {
// Kind tags of the cue parts of a frame.
constexpr int16_t kCueSignal = 2;
constexpr int16_t kCueStamp = 3;
constexpr int16_t kCueHold = 4;
// Finish steps at most this many entries (a chain is at most 200 long).
constexpr int kFinishSteps = 4 * AnimationList::kMaxEntries;
}  // namespace

void AnimationList::Attach(SpriteScene* scene, const xRect* rect) {
  scene_ = scene;
  if (rect) rect_ = *rect;
  // Starts the clock here, so the first Tick does not count the time before the scene was
  // attached.
  lastTick_ = xGetMilliseconds();
}

// Freeing removes the scene records, so an attached scene has to outlive this list.
AnimationList::~AnimationList() { Free(kAllAnimations); }

int16_t AnimationList::AllocKept(int16_t index) {
  index = Alloc(index);
  // An index that was already in use comes back from Alloc unchanged and becomes a kept one here.
  if (index >= 0) animations_[index].use = 2;
  return index;
}

void AnimationList::Free(int16_t index) {
  if (index == kAllAnimations) {
    for (int16_t i = static_cast<int16_t>(mark_ - 1); i >= 0; --i) FreeRecord(i);
  } else {
    FreeRecord(index);
  }
}

int16_t AnimationList::IsValid(int16_t index) {
  return index >= 0 && index < mark_ && animations_[index].use != 0 ? 1 : 0;
}

void AnimationList::SetDepth(int16_t index, int16_t depth) {
  if (!IsValid(index)) return;
  for (int16_t e = animations_[index].current, n = 0; OwnedBy(e, index) && n < kMaxEntries; e = entries_[e].next, ++n)
    entries_[e].depth = depth;
  // Advancing by 0 frames only redraws the scene record; cues are not checked again.
  Advance(index, 0);
}

void AnimationList::MoveBy(int16_t index, int16_t dx, int16_t dy) {
  if (!IsValid(index) || (dx == 0 && dy == 0)) return;
  for (int16_t e = animations_[index].current, n = 0; OwnedBy(e, index) && n < kMaxEntries; e = entries_[e].next, ++n) {
    entries_[e].offset.x = static_cast<int16_t>(entries_[e].offset.x + dx);
    entries_[e].offset.y = static_cast<int16_t>(entries_[e].offset.y + dy);
  }
  Advance(index, 0);
}

int16_t AnimationList::AddEntry(int16_t index, xDrawable* drawable, int16_t first, uint16_t countAndFlags,
                                int16_t depth, uint16_t rate, int32_t param, xPoint offset) {
  index = Alloc(index);
  if (index < 0) return index;
  SetHold(index, 0);
  // From here on the index is returned even when no entry could be added, and an earlier hold has
  // already been cleared.
  if (drawable ? !drawable->HasItem(first) : first < 1) return index;
  const int16_t e = AllocEntry();
  if (e < 0) return index;
  AnimationRecord& a = animations_[index];
  if (a.queued < 0) {
    a.queued = e;
  } else {
    int16_t tail = a.queued;
    // The new entry still has owner -1, so a leftover link to its slot is not followed.
    for (int n = 0; OwnedBy(entries_[tail].next, index) && n < kMaxEntries; ++n) tail = entries_[tail].next;
    entries_[tail].next = e;
  }
  AnimationEntry& entry = entries_[e];
  entry.drawable = drawable;
  if (drawable) {
    // The run ends before the first gap: if items 3, 4, 5 and 7 exist, first 3 gives last 5.
    int16_t last = first;
    const int16_t count = drawable->ItemCount();
    while (last < count && drawable->HasItem(static_cast<int16_t>(last + 1))) ++last;
    entry.first = first;
    entry.last = last;
  } else {
    // Without a drawable, `first` is the length of the pause: 5 becomes frames 0 to 4.
    entry.first = 0;
    entry.last = static_cast<int16_t>(first - 1);
  }
  // A count of 0 marks a free slot, so an entry asked for with 0 repeats gets 1.
  entry.countAndFlags = (countAndFlags & kEntryCountMask) ? countAndFlags : static_cast<uint16_t>(countAndFlags | 1);
  entry.depth = depth;
  entry.param = param;
  entry.offset = offset;
  // Whole milliseconds: rate 1200, or 12 frames per second, gives 83.
  entry.frameTime = rate ? static_cast<int32_t>(100000 / rate) : 0;
  entry.owner = index;
  return index;
}

void AnimationList::SetHold(int16_t index, uint16_t count) {
  if (index == kAllAnimations) {
    for (int16_t i = 0; i < mark_; ++i)
      if (IsValid(i)) animations_[i].hold = count;
  } else if (IsValid(index)) {
    animations_[index].hold = count;
  }
}

void AnimationList::ClearHold(int16_t index) { SetHold(index, 0); }

uint16_t AnimationList::GetHold(int16_t index) { return IsValid(index) ? animations_[index].hold : 0; }

int16_t AnimationList::IsHeldForever(int16_t index) {
  if (index == kAllAnimations) {
    // Animations with nothing left to play are passed over, so the answer is 1 when none is
    // playing.
    for (int16_t i = 0; i < mark_; ++i)
      if (IsValid(i) && !IsDone(i) && animations_[i].hold != kHoldForever) return 0;
    return 1;
  }
  if (index == kAnyAnimation) {
    for (int16_t i = 0; i < mark_; ++i)
      if (IsValid(i) && !IsDone(i) && animations_[i].hold == kHoldForever) return 1;
    return 0;
  }
  return IsValid(index) && !IsDone(index) && animations_[index].hold == kHoldForever ? 1 : 0;
}

void AnimationList::Pause() { paused_ = 1; }
void AnimationList::Resume() { paused_ = 0; }

void AnimationList::FreeChains(AnimationRecord& a) {
  FreeChain(a.current, -1);
  FreeChain(a.queued, -1);
  // Frees the loop entries already passed; the walk stops at the first entry freed by the calls
  // above.
  FreeChain(a.loopStart, -1);
  a.current = a.queued = a.loopStart = a.loopEnd = -1;
}

void AnimationList::Stop(int16_t index) {
  if (index == kAllAnimations) {
    for (int16_t i = static_cast<int16_t>(mark_ - 1); i >= 0; --i) Stop(i);
    return;
  }
  if (!IsValid(index)) return;
  AnimationRecord& a = animations_[index];
  a.hold = 0;
  if (a.use == 2) {
    FreeChains(a);
    // With the chains gone, this step takes the drawable off the scene record, which the kept
    // animation retains.
    Advance(index, 1);
  } else {
    FreeRecord(index);
  }
}

void AnimationList::Finish(int16_t index) {
  if (!IsValid(index)) return;
  // Each pass ends the loop and steps one frame beyond the current entry, until no chain waits in
  // `queued`.
  for (int n = 0; animations_[index].queued >= 0 && n < kFinishSteps; ++n) {
    EndLoop(index);
    Advance(index, static_cast<int16_t>(FramesLeft(index) + 1));
  }
  // The hold is cleared before the last step, so a hold cue on the frame reached there can still
  // take effect.
  ClearHold(index);
  EndLoop(index);
  Advance(index, FramesLeft(index));
}

// Entering the next entry costs one step and lands on its starting frame. With frames 1 to 3 at
// frame 2, advancing by 3 shows frame 3, then the next entry's starting frame, then its second. A
// negative count is treated as 0, and holds are not looked at here.
int16_t AnimationList::Advance(int16_t index, int16_t frames) {
  if (!IsValid(index)) return 0;
  AnimationRecord& a = animations_[index];
  const int16_t asked = frames;
  int n = std::max<int>(frames, 0);
  while (n != 0) {
    const int left = FramesLeft(index);
    if (left > 0) {
      const int step = std::min(n, left);
      const bool backwards = entries_[a.current].countAndFlags & kEntryBackwards;
      a.frame = static_cast<int16_t>(a.frame + (backwards ? -step : step));
      n -= step;
      if (n == 0) break;
    }
    const int16_t cur = a.current;
    if (cur < 0) {
      FreeChain(a.loopStart, -1);
      a.loopStart = a.loopEnd = -1;
      a.current = a.queued;
      a.queued = -1;
      if (a.current < 0) {
        // Nothing is waiting: the decrement below brings n to 0 and ends the loop.
        n = 1;
      } else if (entries_[a.current].countAndFlags & kEntryLoopStart) {
        entries_[a.current].countAndFlags &= static_cast<uint16_t>(~kEntryLoopStart);
        a.loopStart = a.current;
      }
    } else if (Count(cur) > 1) {
      // The count is above 1, so subtracting cannot borrow from the flag bits. A count of 3 plays
      // the entry, or the block it closes, three times.
      entries_[cur].countAndFlags = static_cast<uint16_t>(entries_[cur].countAndFlags - 1);
      a.loopEnd = cur;
      if (a.loopStart >= 0) {
        a.current = a.loopStart;
        // The last round begins: with loopStart cleared, the block's entries are freed one by one
        // as they are passed.
        if (Count(cur) == 1) a.loopStart = a.loopEnd = -1;
      }
    } else {
      int16_t next = entries_[cur].next;
      const bool keep = a.loopStart >= 0;
      if (!OwnedBy(next, index)) next = -1;
      if (next < 0) {
        next = a.queued;
        a.queued = -1;
        // Inside a loop the finished entry stays in the table, so it is linked to the chain taken
        // from the queue to keep the block connected.
        if (keep) entries_[cur].next = next;
      }
      // FreeEntry resets the link, so `next` had to be read before this.
      if (!keep) FreeEntry(cur);
      a.current = next;
      if (next >= 0) {
        const AnimationEntry& following = entries_[next];
        // A block runs from an entry flagged as loop start to one with a count above 1. If A has
        // the flag and count 1, and B follows with count 3, then A and B play in turn three times.
        if ((following.countAndFlags & kEntryLoopStart) || Count(next) > 1) {
          if (a.loopStart < 0) a.loopStart = next;
          if (Count(next) > 1) {
            a.loopEnd = next;
          } else if (a.loopStart != next) {
            // A new block starts: the finished one is done with.
            FreeChain(a.loopStart, next);
            a.loopStart = next;
          }
        }
      }
    }
    n -= 1;
    if (a.current >= 0) {
      const AnimationEntry& e = entries_[a.current];
      // A backwards entry starts at its last frame and counts down to its first.
      a.frame = (e.countAndFlags & kEntryBackwards) ? e.last : e.first;
    }
  }
  RefreshSceneRecord(index);
  // Only the frame landed on is checked; cues on frames stepped over within one call do not fire.
  return asked > 0 ? CheckCues(index) : 0;
}

void AnimationList::RefreshSceneRecord(int16_t index) {
  AnimationRecord& a = animations_[index];
  if (!scene_ || a.sceneRecord < 0) return;
  if (a.current < 0) {
    scene_->SetDrawable(a.sceneRecord, nullptr);
    return;
  }
  const AnimationEntry& e = entries_[a.current];
  if (e.countAndFlags & kEntryReveal) {
    const int left = FramesLeft(index);
    // The frames left equal the whole span only on the entry's starting frame, whichever way it
    // plays.
    if (left == e.last - e.first) {
      scene_->StartReveal();
    } else if (left == 0) {
      scene_->EndReveal();
    }
    if (e.drawable) {
      xRect frame;
      e.drawable->ItemBounds(&frame, a.frame);
      RectOffset(&frame, e.offset);
      if (auto* sprite = dynamic_cast<SpriteImage*>(e.drawable)) {
        sprite->AddPartRects(scene_->UpdateList(), &frame, a.frame);
      } else {
        scene_->UpdateList()->Add(frame, kRevealWasteLimit, kRevealMergeDepth);
      }
    }
    // The scene record itself shows nothing during a reveal; the frame only contributes rectangles
    // to the update list.
    scene_->SetDrawable(a.sceneRecord, nullptr);
  } else if (e.drawable) {
    scene_->SetDrawable(a.sceneRecord, e.drawable);
    scene_->SetDepth(a.sceneRecord, e.depth);
    scene_->SetParam(a.sceneRecord, e.param);
    xRect bounds;
    e.drawable->ItemBounds(&bounds, a.frame);
    RectOffset(&bounds, e.offset);
    scene_->SetItemAndBounds(a.sceneRecord, a.frame, &bounds);
  } else {
    scene_->SetDrawable(a.sceneRecord, nullptr);
  }
}

void AnimationList::EndLoop(int16_t index) {
  if (!IsValid(index)) return;
  AnimationRecord& a = animations_[index];
  // Frees the part of the block already played, up to but not including the current entry.
  if (a.loopStart >= 0) FreeChain(a.loopStart, a.current >= 0 ? a.current : a.queued);
  a.loopStart = -1;
  // The closing entry may already have been freed. Its count is set to 1 and not 0, which would
  // mark the slot as free.
  if (EntryInUse(a.loopEnd))
    entries_[a.loopEnd].countAndFlags =
        static_cast<uint16_t>((entries_[a.loopEnd].countAndFlags & ~kEntryCountMask) | 1);
  a.loopEnd = -1;
}

int16_t AnimationList::GetSceneRecord(int16_t index) { return IsValid(index) ? animations_[index].sceneRecord : -1; }

int16_t AnimationList::GetFrame(int16_t index) { return IsValid(index) ? animations_[index].frame : 0; }

int16_t AnimationList::IsDone(int16_t index) {
  if (index == kAllAnimations) {
    for (int16_t i = 0; i < mark_; ++i)
      if (!IsDone(i)) return 0;
    return 1;
  }
  // An index not in use counts as done, so gaps in the table do not hold up the answer for all.
  if (!IsValid(index)) return 1;
  const AnimationRecord& a = animations_[index];
  if (a.current < 0) return a.queued < 0 ? 1 : 0;
  const AnimationEntry& e = entries_[a.current];
  // An animation on its last frame is not done while a hold is still set.
  return a.queued < 0 && !OwnedBy(e.next, index) && FramesLeft(index) == 0 && Count(a.current) <= 1 && a.hold == 0 ? 1
                                                                                                              : 0;
}

int16_t AnimationList::FramesLeft(int16_t index) {
  if (!IsValid(index)) return 0;
  const AnimationRecord& a = animations_[index];
  if (a.current < 0) return 0;
  const AnimationEntry& e = entries_[a.current];
  // Counts the frames after the one shown, in playing direction: for 3 to 7 at frame 4, 3 forwards
  // and 1 backwards.
  return static_cast<int16_t>((e.countAndFlags & kEntryBackwards) ? a.frame - e.first : e.last - a.frame);
}

void AnimationList::Tick() {
  const uint32_t now = xGetMilliseconds();
  // Unsigned subtraction stays right when the millisecond counter wraps round.
  const uint32_t elapsed = now - lastTick_;
  lastTick_ = now;
  // lastTick_ has already moved on, so time spent paused is dropped and not caught up after
  // Resume.
  if (paused_) return;
  for (int16_t i = 0; i < mark_; ++i) {
    if (!IsValid(i)) continue;
    AnimationRecord& a = animations_[i];
    a.bank += elapsed;
    const bool hadNone = a.current < 0;
    bool advanced = false;
    for (int guard = 0; guard < 100000; ++guard) {
      if (a.current < 0) {
        Advance(i, 1);
        // Emptying the bank gives a newly started entry its full first frame time.
        a.bank = 0;
        break;
      }
      const uint32_t t = static_cast<uint32_t>(std::max<int32_t>(0, entries_[a.current].frameTime));
      if (t > 0) {
        if (a.hold > 0) {
          // A hold uses up whole frame times without stepping. With 100 ms per frame, hold 3 and
          // 250 ms banked, two are spent, leaving hold 1 and 50 ms. A hold without end also drops
          // them, so its release causes no burst of frames.
          uint32_t m = a.bank / t;
          if (a.hold != kHoldForever) {
            m = std::min<uint32_t>(m, a.hold);
            a.hold = static_cast<uint16_t>(a.hold - m);
          }
          a.bank -= m * t;
        }
        if (a.bank < t || a.hold > 0) break;
        // With 83 ms per frame and 200 ms banked, two frames are played and 34 ms stay for the
        // next Tick, unless a cue stops the loop sooner.
        a.bank -= t;
      } else {
        // An entry without a frame time moves at most one frame per Tick, even when reached from a
        // timed one.
        if (advanced) break;
        a.bank = 0;
        if (a.hold > 0) {
          if (a.hold != kHoldForever) --a.hold;
          break;
        }
      }
      advanced = true;
      // A cue ends this Tick's steps, so its frame is not passed over at once; the unspent time
      // stays banked.
      if (Advance(i, 1)) break;
    }
    // Stopped only if it was already empty when this Tick began, so entries added after a chain
    // runs out can still continue the animation.
    if (hadNone && IsValid(i) && animations_[i].current < 0) Stop(i);
  }
}

int16_t AnimationList::UsesDrawable(xDrawable* drawable) {
  if (!drawable) return 0;
  for (int16_t e = 0; e < entryMark_; ++e)
    if (EntryInUse(e) && entries_[e].drawable == drawable) return 1;
  return 0;
}

int16_t AnimationList::CheckCues(int16_t index) {
  if (!IsValid(index)) return 0;
  AnimationRecord& a = animations_[index];
  if (a.current < 0) return 0;
  AnimationEntry& e = entries_[a.current];
  int16_t result = 0;
  bool stamp = false, hold = false;
  if (auto* sprite = dynamic_cast<SpriteImage*>(e.drawable)) {
    const bool signal = sprite->FindPartByKind(a.frame, kCueSignal) != 0;
    stamp = sprite->FindPartByKind(a.frame, kCueStamp) != 0;
    hold = sprite->FindPartByKind(a.frame, kCueHold) != 0;
    if (signal || stamp || hold) result = 1;
  }
  if (FramesLeft(index) == 0) {
    if (e.countAndFlags & kEntryStampAtEnd) {
      // The flag is cleared as it is used, so an entry that repeats stamps only at the end of its
      // first run.
      e.countAndFlags &= static_cast<uint16_t>(~kEntryStampAtEnd);
      stamp = true;
      result = 1;
    }
    if (e.countAndFlags & kEntryHoldAtEnd) {
      e.countAndFlags &= static_cast<uint16_t>(~kEntryHoldAtEnd);
      hold = true;
      result = 1;
    }
  }
  if (stamp && scene_) scene_->MarkStamp(a.sceneRecord);
  // This hold lasts until SetHold, ClearHold, Stop or Finish changes it.
  if (hold) a.hold = kHoldForever;
  return result;
}

int16_t AnimationList::Alloc(int16_t index) {
  if (index == kAnyAnimation) {
    if (inUse_ >= kMaxAnimations) {
      xThrow(ERR_NO_MEMORY);
      return -1;
    }
    // Takes the lowest free slot, or the one just above the mark when there is no gap.
    index = mark_;
    for (int16_t i = 0; i < mark_; ++i)
      if (!IsValid(i)) {
        index = i;
        break;
      }
  } else if (IsValid(index)) {
    return index;
  }
  // Only the table's own slots exist.
  if (index < 0 || index >= kMaxAnimations) {
    xThrow(ERR_NO_MEMORY);
    return -1;
  }
  if (index >= mark_) mark_ = static_cast<int16_t>(index + 1);
  ++inUse_;
  AnimationRecord& a = animations_[index];
  a = AnimationRecord{};
  a.use = 1;
  if (scene_) {
    const xRect none;
    a.sceneRecord = scene_->AddRecord(nullptr, 0, &none, 0, 0, 0);
    scene_->SetFlags(a.sceneRecord, kRecordChangesInPlace);
  }
  return index;
}

void AnimationList::FreeRecord(int16_t index) {
  if (!IsValid(index)) return;
  AnimationRecord& a = animations_[index];
  FreeChains(a);
  // Has to run while `use` is still set, since Advance ignores free records; it clears the
  // drawable from the scene.
  Advance(index, 1);
  a.use = 0;
  --inUse_;
  while (mark_ > 0 && animations_[mark_ - 1].use == 0) --mark_;
  if (scene_ && a.sceneRecord >= 0) scene_->RemoveRecord(a.sceneRecord);
  a.sceneRecord = -1;
}

int16_t AnimationList::AllocEntry() {
  if (entriesInUse_ >= kMaxEntries) {
    xThrow(ERR_NO_MEMORY);
    return -1;
  }
  int16_t e = entryMark_;
  for (int16_t i = 0; i < entryMark_; ++i)
    if ((entries_[i].countAndFlags & kEntryCountMask) == 0) {
      e = i;
      break;
    }
  if (e >= entryMark_) entryMark_ = static_cast<int16_t>(e + 1);
  entries_[e] = AnimationEntry{};
  // A count of 1 is what marks the slot as taken before AddEntry fills it in.
  entries_[e].countAndFlags = 1;
  entries_[e].next = -1;
  ++entriesInUse_;
  return e;
}

void AnimationList::FreeEntry(int16_t entry) {
  // Freeing an entry twice does nothing, which keeps entriesInUse_ right where chains overlap.
  if (!EntryInUse(entry)) return;
  entries_[entry].countAndFlags = 0;
  entries_[entry].next = -1;
  --entriesInUse_;
  while (entryMark_ > 0 && (entries_[entryMark_ - 1].countAndFlags & kEntryCountMask) == 0) --entryMark_;
}

void AnimationList::FreeChain(int16_t from, int16_t to) {
  const int16_t owner = EntryInUse(from) ? entries_[from].owner : -1;
  // `to` itself is not freed, and -1 means the whole chain. The walk also stops at a free slot or
  // another owner's entry.
  for (int n = 0; from != to && EntryInUse(from) && entries_[from].owner == owner && n < kMaxEntries; ++n) {
    const int16_t next = entries_[from].next;
    FreeEntry(from);
    from = next;
  }
}
