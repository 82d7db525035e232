#pragma once
// The screen of the voting round: the answers in numbered rows (its panel,
// VotingUI), a countdown while votes are taken, the player's vote by click
// or typed in the chat ("/vote 3"), then the round's results on the same
// rows and the points moved to the score board.
//
// Entry points for the game room: Build once; ET_Start (sent) shows it;
// ET_Stop hides it; it takes from the game room the answer and vote-count
// lists (ET_StartList, ET_ListItem, ET_EndList), ET_StartScores and typed
// votes (ET_ChatCommand kind 1). IsVotingOpen says whether a typed vote can
// be taken now. To the game room: ET_Started, ET_Stopped,
// ET_ShowScoreChanges, ET_ScoreGain and ET_ChatNotice. Votes go to the bot
// through its protocol proxy (ET_Response kind 2). Game thread only.

#include <cstdint>

#include "duvo/core/GameScreen.h"
#include "duvo/core/xAllocator.h"
#include "game/screens/sound/HostVoiceMuteSave.h"

class Backdrop;
class ClipSequencer;
class CountdownTimer;
class GameProtocol;
class PictureLayer;
class SoundEffectSet;
class VotingUI;
class xTimerService;

class VotingRound : public GameScreen {
 public:
  static constexpr int32_t kPicture = 25000;
  static constexpr uint32_t kLateMs = 3000;
  static constexpr uint32_t kGraceMs = 3000;
  enum VoteResult : int32_t { kVoteSent = 0, kOwnAnswer = 1, kInvalidRow = 2, kNotOpen = 3 };

  explicit VotingRound(EventHandler* parent) : GameScreen(parent) {}
  ~VotingRound() override;

  int HandleEvent(Msg& event) override;

  void Build();
  void ShowMessage(const char* text);
  int16_t IsVotingOpen() const { return votingOpen_; }
  // n is the row number, 1-14.
  int32_t CastVote(int32_t n);
  // The grace of the hide: 3000 ms while the results' time runs, less as far
  // as it has passed, 1 ms beyond.
  static uint32_t GraceDelay(int64_t sinceScores, uint32_t roundLeftAtScores);

  const char* GetMessage() const;
  int16_t IsShownFlag() const { return shown_; }
  int16_t ScoresKnown() const { return scoresKnown_; }
  VotingUI* Panel() const { return panel_; }
  PictureLayer* Layer() const { return layer_; }
  CountdownTimer* Countdown() const { return countdown_; }
  GameProtocol* Protocol() const { return protocol_; }

 private:
  void Show();
  void OnPanelStarted();
  void OnVote(Msg& event);
  void OnTypedVote(const char* text);
  void OnAlarm(uint32_t elapsed);
  void OnTimeUp();
  void OnScores(Msg& event);
  void Hide();
  void OnArtHidden();
  void Leave(bool fromEndTimer);
  void Notice(const char* text);

  PictureLayer* layer_ = nullptr;
  CountdownTimer* countdown_ = nullptr;
  GameProtocol* protocol_ = nullptr;
  Backdrop* backdrop_ = nullptr;
  SoundEffectSet* effects_ = nullptr;
  ClipSequencer* clips_ = nullptr;
  VotingUI* panel_ = nullptr;
  xTimerService* grace_ = nullptr;
  xTimerService* end_ = nullptr;
  int16_t shown_ = 0;
  xString winnerNick_;
  int16_t scoresKnown_ = 0;
  int16_t answerListStarted_ = 0;
  int16_t panelStartPending_ = 0;
  int32_t answerCount_ = 0;
  uint32_t alarm10_ = 0, alarm5_ = 0, alarm1_ = 0;
  HostVoiceMuteSave mute_;
  uint32_t roundLeftAtScores_ = 0, tickAtScores_ = 0, roundLeftAtShow_ = 0, tickAtShow_ = 0;
  int32_t lateness_ = 0;
  int16_t votingOpen_ = 0;
  int16_t active_ = 0;
  int16_t leaving_ = 0;
};
