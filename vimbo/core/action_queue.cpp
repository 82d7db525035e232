/*
 * Keeps queued action lists in a ring of two parallel arrays, the list and its timeline sharing a
 * cell. read_ and write_ count up unmasked, so their difference is the number pending, and mask_
 * is applied only on array access. A caller takes an entry with Pop, looks up its timeline with
 * TargetAt and moves on with Next.
 */
#include "vimbo/core/action_queue.h"

#include "vimbo/core/player_memory.h"

namespace vimbo {

ActionQueue::ActionQueue() {
  lists_ = static_cast<MovieSpan*>(PlayerAlloc(sizeof(MovieSpan) * kInitialCapacity));
  targets_ = static_cast<Timeline**>(PlayerAlloc(sizeof(Timeline*) * kInitialCapacity));
  if (lists_ && targets_) {
    capacity_ = kInitialCapacity;
    mask_ = kInitialCapacity - 1;
  } else {
    PlayerFree(lists_);
    PlayerFree(targets_);
    lists_ = nullptr;
    targets_ = nullptr;
  }
}

ActionQueue::~ActionQueue() {
  PlayerFree(lists_);
  PlayerFree(targets_);
}

bool ActionQueue::Grow() {
  // Capacity 0, left by a failed constructor, starts again at 32; from 4096 the doubled 8192 is
  // refused.
  int capacity = capacity_ ? capacity_ * 2 : kInitialCapacity;
  if (capacity > kMaxCapacity) return false;
  auto* lists = static_cast<MovieSpan*>(PlayerAlloc(sizeof(MovieSpan) * capacity));
  auto* targets = static_cast<Timeline**>(PlayerAlloc(sizeof(Timeline*) * capacity));
  if (!lists || !targets) {
    PlayerFree(lists);
    PlayerFree(targets);
    return false;
  }
  uint32_t mask = capacity - 1;
  // Entries keep their counter values, so a slot from Pop stays valid: 33 moves from cell 1 (mask
  // 31) to cell 33 (mask 63).
  for (uint32_t i = read_; i != write_; ++i) {
    lists[i & mask] = lists_[i & mask_];
    targets[i & mask] = targets_[i & mask_];
  }
  PlayerFree(lists_);
  PlayerFree(targets_);
  lists_ = lists;
  targets_ = targets;
  capacity_ = capacity;
  mask_ = mask;
  return true;
}

void ActionQueue::Push(MovieSpan list, Timeline* target) {
  if (Pending() >= static_cast<uint32_t>(capacity_) && !Grow()) return;
  lists_[write_ & mask_] = list;
  targets_[write_ & mask_] = target;
  ++write_;
}

void ActionQueue::DropTarget(Timeline* timeline) {
  for (uint32_t i = read_; i != write_; ++i) {
    if (targets_[i & mask_] == timeline) {
      targets_[i & mask_] = nullptr;
      lists_[i & mask_] = MovieSpan{};
    }
  }
  if (setTargetTimeline == timeline) {
    setTargetTimeline = nullptr;
    setTargetActive = false;
  }
}

bool ActionQueue::Pop(MovieSpan& list, uint32_t& slot) {
  if (read_ == write_) return false;
  slot = read_;
  list = lists_[read_ & mask_];
  return true;
}

void ActionQueue::Clear() {
  read_ = write_ = 0;
}

}  // namespace vimbo
