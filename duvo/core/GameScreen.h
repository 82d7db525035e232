#pragma once
// Base of the round screens: events posted by the parent are held back and,
// while the screen is shown, let through one per step, so a burst from the
// game room is handled over several steps. Events sent directly are handled
// at once and never deferred (so ET_Start must be sent to a deferring screen:
// a posted one would wait for the show it is meant to cause).

#include <cstddef>
#include <deque>

#include "duvo/core/EventHandler.h"
#include "duvo/core/xAllocator.h"

class GameScreen : public EventHandler {
 public:
  explicit GameScreen(EventHandler* parent);
  ~GameScreen() override;

  // When shown and events are deferred: puts the oldest deferred event and a
  // batch end at the head of the queue, then runs the base step.
  void execute() override;
  // Events from the parent are deferred, shown or not; others are queued.
  int ReceiveEvent(Msg& event) override;
  // ET_Start shows, ET_Stop hides; returns 0.
  int HandleEvent(Msg& event) override;
  // Empties the queue and drops every deferred event.
  virtual void ResetDeferred();

  bool IsShown() const { return shown_ != 0; }
  size_t GetDeferredCount() const { return deferred_.size(); }

 protected:
  // Drops the deferred events only; the queue keeps what the screen's own
  // children told it.
  void DropDeferred() { deferred_.clear(); }

 private:
  xDeque<Msg> deferred_;
  int16_t shown_ = 0;
};
