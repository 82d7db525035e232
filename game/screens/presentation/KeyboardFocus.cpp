/*
 * Delivers typed keys to one focus holder at a time. The master drains the key queue in execute
 * and sends each key to the holder, which passes it to its parent while active. The other
 * instances stand in a shared list whose order decides who is next, with the holder moved to the
 * front. The public calls send an event to the object itself, so the decisions are made in
 * HandleEvent. The master has to be made first, because its constructor empties the list and the
 * holder.
 */
#include "game/screens/presentation/KeyboardFocus.h"

#include <algorithm>

#include "duvo/core/EventArgs.h"
#include "duvo/core/EventCodes.h"
#include "duvo/core/xAllocator.h"
#include "game/core/xKeyQueue.h"
#include "game/core/xPump.h"

namespace {
// These pointers own nothing; each instance takes itself out in its destructor.
struct Shared {
  KeyboardFocus* master = nullptr;
  KeyboardFocus* holder = nullptr;
  xVector<KeyboardFocus*> list;
};
Shared shared;
}  // namespace

KeyboardFocus* KeyboardFocus::Master() { return shared.master; }
KeyboardFocus* KeyboardFocus::Holder() { return shared.holder; }
const xVector<KeyboardFocus*>& KeyboardFocus::FocusList() { return shared.list; }

KeyboardFocus::KeyboardFocus(EventHandler* parent, int16_t master) : EventHandler(parent) {
  if (master) {
    isMaster_ = 1;
    shared.master = this;
    shared.holder = nullptr;
    shared.list.clear();
    xKeyQueueStartup();
  } else {
    if (shared.master) shared.master->AddChild(this);
    shared.list.push_back(this);
  }
}

KeyboardFocus::~KeyboardFocus() {
  if (shared.holder == this) shared.holder = nullptr;
  if (isMaster_) {
    xKeyQueueCleanup();
    shared.list.clear();
    if (shared.master == this) shared.master = nullptr;
    return;
  }
  if (shared.master) shared.master->RemoveChild(this);
  // The instance may be absent, since making or destroying a master clears the list.
  auto found = std::find(shared.list.begin(), shared.list.end(), this);
  if (found != shared.list.end()) shared.list.erase(found);
}

void KeyboardFocus::TakeFocus() { SendEventCode(this, ET_TakeFocus); }
void KeyboardFocus::FocusNext() { SendEventCode(this, ET_NextFocus); }
int KeyboardFocus::HasFocus() { return SendEventCode(this, ET_HasFocus); }
void KeyboardFocus::FlushEvents() { SendEventCode(this, ET_FlushKeys); }

void KeyboardFocus::HandleAllQueued() {
  // Every queued event now, with no time limit and no stop at batch ends.
  Msg event;
  while (RemoveHeadEventQueue(&event) != 0) HandleEvent(event);
}

void KeyboardFocus::execute() {
  if (isMaster_) {
    // A key of 0 means the queue is empty. Keys are posted to the master itself and handled by
    // HandleAllQueued below, within the same call.
    for (int16_t key = xKeyQueueGet(KEYQ_NO_WAIT); key != 0; key = xKeyQueueGet(KEYQ_NO_WAIT)) {
      // A key that finds the queue at its largest is lost.
      if (GetEventQueueCount() < kMaxCapacity) {
        Msg event = EventArgs::MakeKey(key);
        PostEvent(this, event);
      }
      xPumpMessage();
    }
  }
  HandleAllQueued();
  EventHandler::execute();
}

void KeyboardFocus::TakeFocusFromHolder() {
  KeyboardFocus* holder = shared.holder;
  if (!holder) return;
  // Cleared before the notice, so the old holder gets no further keys. The loss is posted while a
  // gain is sent at once, so the gain can be heard first.
  shared.holder = nullptr;
  holder->PostEventCode(holder->GetParent(), ET_FocusLost);
}

void KeyboardFocus::GiveFocusTo(KeyboardFocus* receiver) {
  if (!receiver || !receiver->IsActive() || shared.holder == receiver) return;
  if (shared.holder) TakeFocusFromHolder();
  auto found = std::find(shared.list.begin(), shared.list.end(), receiver);
  // Brings the receiver to the front and keeps the others in order: A B C D with C chosen becomes
  // C A B D.
  if (found != shared.list.end()) std::rotate(shared.list.begin(), found, found + 1);
  shared.holder = receiver;
  receiver->SendEventCode(receiver->GetParent(), ET_FocusGained);
}

void KeyboardFocus::MoveFocusOn() {
  xVector<KeyboardFocus*>& list = shared.list;
  if (list.size() < 2) return;
  KeyboardFocus* next = nullptr;
  // The holder stands at the front, so the search begins behind it; without a holder the front
  // member is a candidate too.
  for (size_t i = shared.holder ? 1 : 0; i < list.size() && !next; ++i)
    if (list[i]->IsActive()) next = list[i];
  // With no other active member the focus stays where it is. Otherwise the whole list is turned,
  // unlike in GiveFocusTo: from A B C D with B inactive, C is next and the list becomes C D A B,
  // which keeps the cycle.
  if (!next) return;
  while (list.front() != next) std::rotate(list.begin(), list.begin() + 1, list.end());
  TakeFocusFromHolder();
  GiveFocusTo(next);
}

int KeyboardFocus::HandleEvent(Msg& event) {
  const int32_t code = event.GetCode();
  if (isMaster_) {
    // Without a holder the key goes to nobody.
    if (code == ET_Key && shared.holder) {
      Msg key = EventArgs::MakeKey(EventArgs::Key(event));
      SendEvent(shared.holder, key);
    } else if (code == ET_FlushKeys) {
      xKeyQueueClear();
      ClearEventQueue();
    }
    return EventHandler::HandleEvent(event);
  }
  switch (code) {
    case ET_Key:
      if (GetActive()) {
        Msg key = EventArgs::MakeKey(EventArgs::Key(event));
        SendEvent(GetParent(), key);
      }
      break;
    case ET_TakeFocus:
      if (IsActive()) {
        GiveFocusTo(this);
      } else if (shared.holder == this) {
        TakeFocusFromHolder();
      }
      break;
    case ET_NextFocus:
      MoveFocusOn();
      break;
    case ET_HasFocus:
      // Returned directly, because the base handler's result would replace the answer HasFocus
      // waits for.
      return shared.holder == this ? 1 : 0;
    case ET_FlushKeys:
      ClearEventQueue();
      break;
    default:
      break;
  }
  return EventHandler::HandleEvent(event);
}

void KeyboardFocus::Invalidate() {
  // The base class runs first, so that IsActive below is asked afterwards; a holder no longer
  // active then passes the focus on.
  EventHandler::Invalidate();
  if (shared.holder == this && !IsActive()) SendEventCode(this, ET_NextFocus);
}
