#pragma once
// A node of the game's object tree: parent, ordered children (not owned),
// active and visible flags, bounds relative to the parent, and its own ring
// queue of events. Once per step the root's execute runs: each object handles
// its queue for at most 200 ms, then, when active, runs its children.
//
// A child registers with its parent in its constructor and unregisters in its
// destructor; each owner deletes what it created, children before parents.
// Game thread only.

#include <cstdint>
#include <optional>
#include <vector>

#include "duvo/core/Msg.h"
#include "duvo/core/xAllocator.h"
#include "duvo/core/xPoint.h"
#include "duvo/core/xRect.h"

class EventHandler {
 public:
  static constexpr int32_t kInitialCapacity = 10;
  static constexpr int32_t kMaxCapacity = 180;
  // Time an object may spend on its own queue per step.
  static constexpr uint32_t kBatchBudgetMs = 200;
  // Events handled between two reads of the clock while it stands still from
  // one read to the next; while it moves, it is read after every event.
  static constexpr int32_t kMostEventsPerClockRead = 8;

  class PostSlot;

  explicit EventHandler(EventHandler* parent);
  EventHandler(const EventHandler&) = delete;
  EventHandler& operator=(const EventHandler&) = delete;

  // The virtual operations, in slot order.
  // Sets the active and visible flags and the bounds, then Invalidate.
  virtual void Setup(int16_t active, int16_t visible, xRect bounds);
  virtual ~EventHandler();
  // Handles queued events (200 ms budget, up to a batch end), then runs the
  // children when this object is active.
  virtual void execute();
  // Delivery point of posted events: code 0 is dropped (returns 0), anything
  // else is queued (returns 1).
  virtual int ReceiveEvent(Msg& event);
  // The handler proper; the base ignores the event and returns 0.
  virtual int HandleEvent(Msg& event);
  // Stores the flag and always calls Invalidate; returns the old flag.
  virtual int16_t SetActive(int16_t active);
  virtual int16_t GetActive();
  // 1 when this object and every ancestor are active.
  virtual int16_t IsActive();
  // Stores the flag and calls Invalidate when it changes; returns the old flag.
  virtual int16_t SetVisible(int16_t visible);
  virtual int16_t GetVisible();
  // 1 when this object and every ancestor are visible.
  virtual int16_t IsVisible();
  // SetBounds with the bounds offset by `delta`; returns the old bounds.
  virtual xRect MoveBy(xPoint delta);
  // Stores the bounds and calls Invalidate when they change; returns the old bounds.
  virtual xRect SetBounds(xRect bounds);
  virtual xRect GetBounds();
  // Bounds offset by the parent's screen bounds; a root's are its bounds.
  virtual xRect GetScreenBounds();
  // Moves by ((640 - width) / 2, (480 - height) / 2).
  virtual void CenterOnScreen(int16_t width, int16_t height);
  virtual int PostEventCode(EventHandler* target, int32_t code);
  // Code 0 returns 0; otherwise stamps this object as the sender into
  // `event` and returns the target's ReceiveEvent result.
  virtual int PostEvent(EventHandler* target, Msg& event);
  virtual int PostEventCodeToChildren(int32_t code);
  // Posts to every child in order; returns the number of children (0 for code 0).
  virtual int PostEventToChildren(Msg& event);
  virtual int SendEventCode(EventHandler* target, int32_t code);
  // Stamps the sender; code 0 returns 0; otherwise the target's HandleEvent result.
  virtual int SendEvent(EventHandler* target, Msg& event);
  virtual int SendEventCodeToChildren(int32_t code);
  // Calls every child's HandleEvent in order; returns 0.
  virtual int SendEventToChildren(Msg& event);
  // Change notice after a flag or the bounds changed; passed to the children.
  virtual void Invalidate();
  virtual EventHandler* GetParent();
  // Passed up the tree; nothing happens at the root.
  virtual void PassToRoot();
  virtual void AddChild(EventHandler* child);
  // Removes the first entry equal to `child`.
  virtual void RemoveChild(EventHandler* child);
  virtual int32_t GetChildCount();
  // Appends a copy at the tail; a queue that cannot grow raises 37.
  virtual void AddEventQueue(const Msg& event);
  // Puts a copy at the head, to be handled next; a queue that cannot grow raises 38.
  virtual void InsertHeadEventQueue(const Msg& event);
  // Takes the oldest event into `event` (when not null); returns its code, 0 when empty.
  virtual int32_t RemoveHeadEventQueue(Msg* event);
  // Empties the queue; the storage stays.
  virtual void ClearEventQueue();
  virtual int IsEventQueueFull();
  // Triples the capacity (at most 180), repacking the events from slot 0.
  virtual void GrowEventQueue();

  // Not virtual: inspection for owners and tests.
  EventHandler* GetChild(int32_t index) const;
  int32_t GetEventQueueCount() const { return count_; }
  int32_t GetEventQueueCapacity() const { return capacity_; }

 private:
  class HandlingSlot;
  static constexpr int32_t kNoSlot = -2;  // never a slot, nor a fresh queue's tail (-1)

  // Takes the head event and hands it to HandleEvent; false when there was
  // none or it ended the batch.
  bool handleNext();
  // handleNext from inside one of this object's handlers: the head event is
  // taken out of its slot (the outer one keeps its own).
  bool handleNested();
  // The tail's next slot may take `event` as it stands: there is room, and
  // the slot is neither being handled nor lent (but for this very message).
  bool tailWritable(const Msg& event) const {
    const int32_t slot = nextSlot(tail_);
    return count_ < capacity_ && slot != handlingSlot_ && (slot != lentSlot_ || &event == &queue_[slot]);
  }
  // Grows the queue, or moves it off a slot in use, so that the tail's next
  // slot may take `event`; false when it cannot.
  bool makeRoomAtTail(const Msg& event);
  // Repacks the queued events from slot 0 of new storage of `capacity`
  // slots; false (nothing changed) when there is no memory for it.
  bool moveQueue(int32_t capacity);
  // A queueing is about to write `slot`: true when the slot was free to
  // write, or the queue moved to fresh storage first (see HandlingSlot).
  bool freeToWrite(int32_t slot) {
    return (slot != handlingSlot_ && slot != lentSlot_) || moveQueue(capacity_);
  }
  // Frees storage given up while a handled or lent slot was in it, once
  // neither needs it any longer.
  static void releaseRetired(Msg*& retired, const Msg* stillHeld) {
    if (retired == nullptr) return;
    if (retired != stillHeld) delete[] retired;
    retired = nullptr;
  }
  int32_t nextSlot(int32_t i) const { return i + 1 >= capacity_ ? 0 : i + 1; }
  int32_t prevSlot(int32_t i) const { return i - 1 < 0 ? capacity_ - 1 : i - 1; }
  // The slot `n` after `i` (n at most the capacity).
  int32_t slotAfter(int32_t i, int32_t n) const { return i + n >= capacity_ ? i + n - capacity_ : i + n; }
  static constexpr int32_t kPrefetchDistance = 4;
  // Asks for the cache lines of a slot's head and the start of its pool
  // (the parts every event uses) ahead of their use.
  void prefetchSlot(int32_t slot, bool forWrite) const {
    const char* at = reinterpret_cast<const char*>(&queue_[slot]);
    if (forWrite) {
      __builtin_prefetch(at, 1);
      __builtin_prefetch(at + 64, 1);
      __builtin_prefetch(at + 128, 1);
    } else {
      __builtin_prefetch(at);
      __builtin_prefetch(at + 64);
      __builtin_prefetch(at + 128);
    }
  }

  Msg* queue_ = nullptr;
  int32_t head_ = 0;
  int32_t tail_ = -1;
  int32_t capacity_ = 0;
  int32_t count_ = 0;
  // While a handler runs: the slot its event is in (until the queue moves
  // away from it), and the storage the queue moved out of.
  bool handling_ = false;
  int32_t handlingSlot_ = kNoSlot;
  Msg* retiredQueue_ = nullptr;
  // While a PostSlot lives: the slot it lent (until the queue moves away
  // from it), and the storage the queue moved out of.
  bool lending_ = false;
  int32_t lentSlot_ = kNoSlot;
  Msg* retiredLent_ = nullptr;
  EventHandler* parent_ = nullptr;
  xVector<EventHandler*> children_;
  int16_t active_ = 1;
  int16_t visible_ = 1;
  xRect bounds_ = kScreenRect;
};

// A message built straight in the slot where `target`'s queue will keep its
// next event, so that posting it there queues it without a copy (most events
// are built only to be posted, and the copy of a message that was written a
// moment before waits on those writes). Build it, then post it as any
// message (PostEvent or the target's ReceiveEvent): the target's queue takes
// it as it stands. Until the slot is posted nothing is queued: a raise that
// unwinds past the PostSlot, or a message not posted, leaves the queue as it
// was. Queueings meanwhile keep their order and leave the message whole.
//
// Where the target lends no slot (none given, its queue full, or lending one
// already) the message is the PostSlot's own and posting copies it. Either
// way it starts empty, and stays readable until the PostSlot goes, which
// must be before the target does.
class EventHandler::PostSlot {
 public:
  explicit PostSlot(EventHandler* target);
  ~PostSlot();
  PostSlot(const PostSlot&) = delete;
  PostSlot& operator=(const PostSlot&) = delete;

  Msg& message() { return *message_; }

 private:
  EventHandler* lender_ = nullptr;  // null when the message is our own
  Msg* message_ = nullptr;
  std::optional<Msg> own_;
};
