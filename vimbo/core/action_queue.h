#pragma once
// Action lists waiting to run, each with the timeline whose DoAction queued it,
// and the SetTarget state of the pass that runs them. UI thread.

#include <cstdint>

#include "vimbo/core/character_entry.h"

namespace vimbo {

class Timeline;

class ActionQueue {
 public:
  static constexpr int kInitialCapacity = 32;
  static constexpr int kMaxCapacity = 4096;

  ActionQueue();
  ~ActionQueue();
  ActionQueue(const ActionQueue&) = delete;
  ActionQueue& operator=(const ActionQueue&) = delete;

  // Queues a list (doubling up to 4096 entries); a list that does not fit is dropped.
  void Push(MovieSpan list, Timeline* target);
  // Pending entries of `timeline` become null; a SetTarget on it is switched off.
  void DropTarget(Timeline* timeline);
  // Takes the next entry; false when the queue is empty. Dropped entries come back with a null list.
  // The entry stays counted (and droppable) until Next.
  bool Pop(MovieSpan& list, uint32_t& slot);
  void Next() { if (read_ != write_) ++read_; }
  // The timeline of the entry at `slot` as the queue holds it now (null once dropped).
  Timeline* TargetAt(uint32_t slot) const { return targets_[slot & mask_]; }
  void Clear();

  uint32_t Pending() const { return write_ - read_; }
  int Capacity() const { return capacity_; }

  // SetTarget of the pass being run.
  bool setTargetActive = false;
  Timeline* setTargetTimeline = nullptr;

 private:
  bool Grow();

  int capacity_ = 0;
  uint32_t mask_ = 0;
  MovieSpan* lists_ = nullptr;
  Timeline** targets_ = nullptr;
  uint32_t read_ = 0;
  uint32_t write_ = 0;
};

}  // namespace vimbo
