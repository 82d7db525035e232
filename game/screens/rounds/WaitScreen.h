#pragma once
// The screen of a player who joined a game in progress (and of every state
// without a screen of its own): "One moment please...", the room's players
// listed one by one and their scores handed to the score board, then what
// the game is doing now ("This game is currently ..."), with a countdown to
// the end of the current phase when more than two seconds are left.
//
// Entry points for the game room: ET_Start (sent) shows it; ET_CurrentState
// (0 = the game state number) says what the game is doing; ET_Stop hides it
// (the rest of the list then runs four times as fast). To the game room:
// ET_Started, ET_Stopped, ET_ShowScores, ET_ShowChat, ET_TakeFocus,
// ET_ShowScoreChanges and ET_ScoreSet. At most fourteen players are listed
// (the room holds no more). Game thread only.

#include <cstdint>

#include "duvo/core/EventHandler.h"
#include "duvo/core/xAllocator.h"

class ClipSequencer;
class CountdownTimer;
class GameProtocol;
class PictureLayer;
class PlayerDBService;
class SoundEffectSet;
class xTimerService;

class WaitScreen : public EventHandler {
 public:
  static constexpr int32_t kPicture = 23000;
  static constexpr int kMaxListed = 14;
  static constexpr uint32_t kStepMs = 1500;
  static constexpr uint32_t kCountdownAboveMs = 2000;
  enum State : int32_t { kIdle = 0, kHeading = 1, kListed = 2, kHandedOver = 3, kLeavingList = 4, kActivity = 5 };

  explicit WaitScreen(EventHandler* parent) : EventHandler(parent) {}
  ~WaitScreen() override;

  int HandleEvent(Msg& event) override;

  void Build();
  // "playing the composition round" ... "waiting to start".
  static const char* ActivityOf(int32_t gameState);

  int32_t GetState() const { return state_; }
  int16_t IsShownFlag() const { return shown_; }
  int16_t IsLeaving() const { return leaving_; }
  uint32_t GetStepInterval() const { return interval_; }
  size_t GetListedCount() const { return names_.size(); }
  const char* GetActivityText() const;
  PictureLayer* Layer() const { return layer_; }
  CountdownTimer* Countdown() const { return countdown_; }

 private:
  void Show();
  void ListPlayers();
  void ShowPlayer(int32_t i);
  void HandOver(int32_t i);
  void LeaveList();
  void OnCurrentState(int32_t gameState);
  void Hide();
  void End();

  PictureLayer* layer_ = nullptr;
  PlayerDBService* players_ = nullptr;
  SoundEffectSet* effects_ = nullptr;
  ClipSequencer* clips_ = nullptr;
  CountdownTimer* countdown_ = nullptr;
  xTimerService* step_ = nullptr;
  GameProtocol* protocol_ = nullptr;
  int16_t shown_ = 0;
  int16_t leaving_ = 0;
  int32_t state_ = kIdle;
  xVector<xString> names_;
  xVector<int16_t> scores_;
  uint32_t interval_ = kStepMs;
};
