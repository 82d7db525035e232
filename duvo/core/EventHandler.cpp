#include "duvo/core/EventHandler.h"

#include <algorithm>
#include <new>

#include "duvo/core/EventCodes.h"
#include "duvo/core/xClock.h"
#include "duvo/core/xError.h"
#include "duvo/core/xErrorCodes.h"

EventHandler::EventHandler(EventHandler* parent) : parent_(parent) {
  queue_ = new (std::nothrow) Msg[kInitialCapacity];
  capacity_ = queue_ ? kInitialCapacity : 0;
  if (parent_) parent_->AddChild(this);
}

EventHandler::~EventHandler() {
  if (parent_) parent_->RemoveChild(this);
  delete[] queue_;
}

void EventHandler::Setup(int16_t active, int16_t visible, xRect bounds) {
  active_ = active;
  visible_ = visible;
  bounds_ = bounds;
  Invalidate();
}

// The event being handled stays in its queue slot for the handler's call
// rather than being copied out (every event is handled once, and the copy
// cost as much as handling most of them). Until the call returns the slot is
// kept: a queueing that would write there first moves the queue to fresh
// storage, and storage given up meanwhile lives until the call returns.
class EventHandler::HandlingSlot {
 public:
  HandlingSlot(EventHandler& owner, int32_t slot) : owner_(owner) {
    owner_.handling_ = true;
    owner_.handlingSlot_ = slot;
  }
  ~HandlingSlot() {
    owner_.handling_ = false;
    owner_.handlingSlot_ = kNoSlot;
    releaseRetired(owner_.retiredQueue_, owner_.retiredLent_);
  }
  HandlingSlot(const HandlingSlot&) = delete;
  HandlingSlot& operator=(const HandlingSlot&) = delete;

 private:
  EventHandler& owner_;
};

// Out of line: the message it holds would give every handleNext a frame
// as large, and a nested pump is rare.
__attribute__((noinline)) bool EventHandler::handleNested() {
  Msg event;
  const int32_t code = RemoveHeadEventQueue(&event);
  if (code == 0 || code == ET_EndOfBatch) return false;
  HandleEvent(event);
  return true;
}

bool EventHandler::handleNext() {
  if (count_ == 0) return false;
  if (handling_) return handleNested();
  const int32_t slot = head_;
  const int32_t code = queue_[slot].GetCode();
  --count_;
  head_ = nextSlot(head_);
  // Events a few ahead are fetched while this one is handled: a full queue
  // spans hundreds of kilobytes, its heads were written long ago, and many
  // handlers take less time than a fetch (the last slots of a batch were
  // asked for by the events before them).
  if (count_ >= kPrefetchDistance) prefetchSlot(slotAfter(slot, kPrefetchDistance), false);
  if (code == 0 || code == ET_EndOfBatch) return false;
  HandlingSlot keep(*this, slot);
  HandleEvent(queue_[slot]);
  return true;
}

void EventHandler::execute() {
  // An empty queue reads no clock: most objects have nothing queued in a
  // step, and the clock read was their whole cost.
  if (count_ > 0) {
    // Elapsed time, not a deadline, so the budget holds across the clock's
    // wrap. The coarse clock, and only while events are left: a few ms of
    // resolution is plenty for 200 ms, and the precise clock cost more than
    // handling a line. Events that take time move the clock between two
    // reads, and then it is read after every one; while it stands still the
    // events are quick, and reading it after every one of them was a
    // quarter of the cost of a received line.
    const uint32_t start = xGetMillisecondsCoarse();
    uint32_t lastRead = start;
    int32_t stride = 1;
    int32_t sinceRead = 0;
    while (handleNext() && count_ > 0) {
      if (++sinceRead < stride) continue;
      sinceRead = 0;
      const uint32_t now = xGetMillisecondsCoarse();
      if (now - start >= kBatchBudgetMs) break;
      stride = now == lastRead ? kMostEventsPerClockRead : 1;
      lastRead = now;
    }
  }
  if (GetActive()) {
    // By index, counting afresh: a child may add or remove children meanwhile.
    for (int32_t i = 0; i < GetChildCount(); ++i) {
      EventHandler* child = GetChild(i);
      if (child) child->execute();
    }
  }
}

int EventHandler::ReceiveEvent(Msg& event) {
  if (event.GetCode() == 0) return 0;
  AddEventQueue(event);
  return 1;
}

int EventHandler::HandleEvent(Msg&) { return 0; }

int16_t EventHandler::SetActive(int16_t active) {
  int16_t old = active_;
  active_ = active;
  Invalidate();
  return old;
}

int16_t EventHandler::GetActive() { return active_; }

int16_t EventHandler::IsActive() {
  for (EventHandler* node = this; node != nullptr; node = node->GetParent())
    if (!node->GetActive()) return 0;
  return 1;
}

int16_t EventHandler::SetVisible(int16_t visible) {
  int16_t old = visible_;
  if (visible != visible_) {
    visible_ = visible;
    Invalidate();
  }
  return old;
}

int16_t EventHandler::GetVisible() { return visible_; }

int16_t EventHandler::IsVisible() {
  for (EventHandler* node = this; node != nullptr; node = node->GetParent())
    if (!node->GetVisible()) return 0;
  return 1;
}

xRect EventHandler::MoveBy(xPoint delta) { return SetBounds(GetBounds().OffsetBy(delta)); }

xRect EventHandler::SetBounds(xRect bounds) {
  xRect old = bounds_;
  if (!(bounds == bounds_)) {
    bounds_ = bounds;
    Invalidate();
  }
  return old;
}

xRect EventHandler::GetBounds() { return bounds_; }

xRect EventHandler::GetScreenBounds() {
  xRect bounds = GetBounds();
  EventHandler* parent = GetParent();
  if (parent == nullptr) return bounds;
  xRect parentBounds = parent->GetScreenBounds();
  return bounds.OffsetBy(xPoint(parentBounds.left, parentBounds.top));
}

void EventHandler::CenterOnScreen(int16_t width, int16_t height) {
  MoveBy(xPoint(static_cast<int16_t>((640 - width) / 2), static_cast<int16_t>((480 - height) / 2)));
}

int EventHandler::PostEventCode(EventHandler* target, int32_t code) {
  Msg event(code);
  return PostEvent(target, event);
}

int EventHandler::PostEvent(EventHandler* target, Msg& event) {
  if (event.GetCode() == 0 || target == nullptr) return 0;
  event.SetSender(this);
  return target->ReceiveEvent(event);
}

int EventHandler::PostEventCodeToChildren(int32_t code) {
  Msg event(code);
  return PostEventToChildren(event);
}

int EventHandler::PostEventToChildren(Msg& event) {
  if (event.GetCode() == 0) return 0;
  event.SetSender(this);
  for (int32_t i = 0; i < GetChildCount(); ++i) {
    EventHandler* child = GetChild(i);
    if (child) child->ReceiveEvent(event);
  }
  return GetChildCount();
}

int EventHandler::SendEventCode(EventHandler* target, int32_t code) {
  Msg event(code);
  return SendEvent(target, event);
}

int EventHandler::SendEvent(EventHandler* target, Msg& event) {
  event.SetSender(this);
  if (event.GetCode() == 0 || target == nullptr) return 0;
  return target->HandleEvent(event);
}

int EventHandler::SendEventCodeToChildren(int32_t code) {
  Msg event(code);
  return SendEventToChildren(event);
}

int EventHandler::SendEventToChildren(Msg& event) {
  if (event.GetCode() == 0) return 0;
  event.SetSender(this);
  for (int32_t i = 0; i < GetChildCount(); ++i) {
    EventHandler* child = GetChild(i);
    if (child) child->HandleEvent(event);
  }
  return 0;
}

void EventHandler::Invalidate() {
  for (int32_t i = 0; i < GetChildCount(); ++i) {
    EventHandler* child = GetChild(i);
    if (child) child->Invalidate();
  }
}

EventHandler* EventHandler::GetParent() { return parent_; }

void EventHandler::PassToRoot() {
  if (EventHandler* parent = GetParent()) parent->PassToRoot();
}

void EventHandler::AddChild(EventHandler* child) { children_.push_back(child); }

void EventHandler::RemoveChild(EventHandler* child) {
  auto found = std::find(children_.begin(), children_.end(), child);
  if (found != children_.end()) children_.erase(found);
}

int32_t EventHandler::GetChildCount() { return static_cast<int32_t>(children_.size()); }

EventHandler* EventHandler::GetChild(int32_t index) const {
  if (index < 0 || index >= static_cast<int32_t>(children_.size())) return nullptr;
  return children_[static_cast<size_t>(index)];
}

void EventHandler::AddEventQueue(const Msg& event) {
  // Every posted event passes here: the common case is tested inline, and
  // the rest (growing, or moving off a slot in use) goes the long way.
  if (!tailWritable(event) && !makeRoomAtTail(event)) {
    xThrow(ERR_QUEUE_OVERFLOW_TAIL);
    return;  // no frame: the event is dropped
  }
  tail_ = nextSlot(tail_);
  ++count_;
  queue_[tail_] = event;  // no copy for a message built there
  // The slot the next event goes to, made ready to write.
  if (count_ < capacity_) prefetchSlot(nextSlot(tail_), true);
}

__attribute__((noinline)) bool EventHandler::makeRoomAtTail(const Msg& event) {
  // Fullness read here rather than through its virtual slot, which nothing
  // overrides.
  if (count_ >= capacity_) GrowEventQueue();
  if (count_ >= capacity_) return false;
  const int32_t slot = nextSlot(tail_);
  // A message built in the slot it lent is queued where it stands.
  const bool builtHere = slot == lentSlot_ && &event == &queue_[slot];
  return builtHere || freeToWrite(slot);
}

void EventHandler::InsertHeadEventQueue(const Msg& event) {
  if (IsEventQueueFull()) GrowEventQueue();
  if (IsEventQueueFull()) {
    xThrow(ERR_QUEUE_OVERFLOW_HEAD);
    return;
  }
  if (!freeToWrite(prevSlot(head_))) {
    xThrow(ERR_QUEUE_OVERFLOW_HEAD);
    return;
  }
  head_ = prevSlot(head_);
  // A fresh queue's tail is -1: the first event at the head is also the tail.
  if (count_ == 0) tail_ = head_;
  ++count_;
  queue_[head_] = event;
}

int32_t EventHandler::RemoveHeadEventQueue(Msg* event) {
  if (count_ == 0) return 0;
  int32_t code = queue_[head_].GetCode();
  if (event) *event = queue_[head_];
  --count_;
  head_ = nextSlot(head_);
  return code;
}

void EventHandler::ClearEventQueue() {
  count_ = 0;
  head_ = 0;
  tail_ = -1;
}

int EventHandler::IsEventQueueFull() { return count_ >= capacity_ ? 1 : 0; }

void EventHandler::GrowEventQueue() {
  int32_t grown = std::min(capacity_ == 0 ? kInitialCapacity : capacity_ * 3, kMaxCapacity);
  if (grown > capacity_) moveQueue(grown);
}

bool EventHandler::moveQueue(int32_t capacity) {
  Msg* storage = new (std::nothrow) Msg[static_cast<size_t>(capacity)];
  if (storage == nullptr) return false;  // the caller finds the queue still full and raises
  int32_t queued = count_;
  for (int32_t slot = 0; slot < queued; ++slot) RemoveHeadEventQueue(&storage[slot]);
  // The event being handled, or a message built in a lent slot, is in the
  // old storage: it goes when its handler returns and its PostSlot is gone.
  const bool handled = handlingSlot_ != kNoSlot;
  const bool lent = lentSlot_ != kNoSlot;
  if (handled) retiredQueue_ = queue_;
  if (lent) retiredLent_ = queue_;
  if (!handled && !lent) delete[] queue_;
  handlingSlot_ = kNoSlot;
  lentSlot_ = kNoSlot;
  queue_ = storage;
  capacity_ = capacity;
  count_ = queued;
  head_ = 0;
  tail_ = queued - 1;
  return true;
}

EventHandler::PostSlot::PostSlot(EventHandler* target) {
  // A full queue lends nothing: its next slot holds its oldest event. Nor
  // does the slot of the event being handled.
  if (target && !target->lending_ && target->count_ < target->capacity_) {
    const int32_t slot = target->nextSlot(target->tail_);
    if (slot != target->handlingSlot_) {
      target->lending_ = true;
      target->lentSlot_ = slot;
      lender_ = target;
      message_ = &target->queue_[slot];
      message_->Reset();
      return;
    }
  }
  message_ = &own_.emplace();
}

EventHandler::PostSlot::~PostSlot() {
  if (!lender_) return;
  lender_->lending_ = false;
  lender_->lentSlot_ = kNoSlot;
  releaseRetired(lender_->retiredLent_, lender_->retiredQueue_);
}
