/*
 * Meters the parent's events into the base queue: ReceiveEvent sorts by sender, and execute
 * releases the oldest while HandleEvent's flag is set.
 */
#include "duvo/core/GameScreen.h"

#include "duvo/core/EventCodes.h"

GameScreen::GameScreen(EventHandler* parent) : EventHandler(parent) {}

GameScreen::~GameScreen() = default;

void GameScreen::execute() {
  if (shown_ && !deferred_.empty()) {
    // Each insert goes to the head, so the marker goes first: queued A, B become deferred event,
    // batch end, A, B, and A waits for a step that releases nothing.
    InsertHeadEventQueue(Msg(ET_EndOfBatch));
    InsertHeadEventQueue(deferred_.front());
    deferred_.pop_front();
  }
  EventHandler::execute();
}

int GameScreen::ReceiveEvent(Msg& event) {
  if (event.GetCode() != 0 && GetParent() != nullptr && event.GetSender() == GetParent()) {
    deferred_.push_back(event);
    return 1;
  }
  return EventHandler::ReceiveEvent(event);
}

int GameScreen::HandleEvent(Msg& event) {
  if (event.GetCode() == ET_Start) shown_ = 1;
  if (event.GetCode() == ET_Stop) shown_ = 0;
  return EventHandler::HandleEvent(event);
}

void GameScreen::ResetDeferred() {
  // The shown flag is left as it was.
  ClearEventQueue();
  deferred_.clear();
}
