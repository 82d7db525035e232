#pragma once
// The screen after the bot's start_game: a countdown to the first round.
// Entry points for the game room: Build once; ET_Start (sent) shows and
// starts the countdown with the round time left; ET_Stop takes it down, and
// ET_Stopped goes to the game room once it has gone (no ET_Started is
// sent). Game thread only.

#include "duvo/core/EventHandler.h"

class CountdownTimer;
class GameProtocol;

class CountdownScreen : public EventHandler {
 public:
  explicit CountdownScreen(EventHandler* parent) : EventHandler(parent) {}
  ~CountdownScreen() override;

  int HandleEvent(Msg& event) override;
  void Build();

  CountdownTimer* Countdown() const { return countdown_; }

 private:
  GameProtocol* protocol_ = nullptr;
  CountdownTimer* countdown_ = nullptr;
};
