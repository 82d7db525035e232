#pragma once
// The voting part of each face-off round: the round's title, the acronym,
// the two face-off players' answers in two places in random order with a
// vote button each, then the results: both answers' votes counted up, the
// points moved into the two players' running face-off scores and, after
// round 3, the winner of the face-off.
//
// Entry points for the game room: Build once; ET_Start (sent) shows it;
// ET_StartFaceoffVotingRound begins a round (after the results of the one
// before, hurried, have ended); the answer (kind 1), vote-count (kind 5)
// and face-off score (kind 6) lists, ET_StartFaceScores and typed votes
// (ET_ChatCommand kind 1) posted by the game room; IsVotingOpen; ET_Stop
// hides it (the results then run four times as fast). GetActive answers
// whether the screen is shown. To the game room: ET_Started when the
// countdown begins, ET_Stopped when gone, ET_ChatNotice. Votes go to the
// bot through its protocol proxy (ET_Response kind 2). Game thread only.

#include <cstdint>
#include <vector>

#include "duvo/core/GameScreen.h"
#include "duvo/core/Msg.h"
#include "game/screens/faceoff/FaceOffSide.h"
#include "game/screens/sound/HostVoiceMuteSave.h"

class AcronymDisplay;
class Backdrop;
class CountdownTimer;
class GameProtocol;
class PictureLayer;
class PlayerDBService;
class SoundEffectSet;
class xTimerService;

class FaceOffRoundScreen : public GameScreen {
 public:
  static constexpr int32_t kPicture = 3000;
  static constexpr uint32_t kCountStepMs = 150, kTransferStepMs = 150, kPauseAfterCountMs = 1500,
                            kPauseBeforeCountDownMs = 3000, kResultDelayMs = 1000, kLastRoundWaitMs = 30000;
  enum ResultsState : int32_t {
    kIdle = 0,
    kShowing = 1,
    kVoting = 2,
    kCounting = 3,
    kPause = 5,
    kTransfer = 6,
    kTransferDone = 8,
    kPauseBeforeCountDown = 9,
    kCountingDown = 10,
    kDone = 11,
  };

  explicit FaceOffRoundScreen(EventHandler* parent);
  ~FaceOffRoundScreen() override;

  int HandleEvent(Msg& event) override;
  int16_t GetActive() override { return shown_; }
  // While up, only the game room's deferred events are dropped: the queue
  // holds the notices the show and hide chains wait for.
  void ResetDeferred() override;

  void Build();
  int16_t IsVotingOpen() const { return votingOpen_; }

  // One step of a shown number toward its value, up or down.
  static int32_t StepToward(int32_t shown, int32_t value) { return shown < value ? shown + 1 : shown - 1; }

  int32_t GetState() const { return state_; }
  int16_t GetOrder() const { return order_; }
  int32_t GetAnswersPresent() const { return answersPresent_; }
  int32_t GetRoundsShown() const { return roundsShown_; }
  int32_t GetRoundNumber() const { return roundNumber_; }
  int16_t IsLeaving() const { return leaving_; }
  uint32_t GetCountStep() const { return countStep_; }
  uint32_t GetTransferStep() const { return transferStep_; }
  uint32_t GetPauseAfterCount() const { return pauseAfterCount_; }
  FaceOffSide& Side(int record) { return sides_[record ? 1 : 0]; }
  // The record whose answer stands in the first (0) or second (1) place.
  FaceOffSide& InPlace(int place);
  PictureLayer* Layer() const { return layer_; }
  CountdownTimer* Countdown() const { return countdown_; }
  AcronymDisplay* Acronym() const { return acronym_; }

 private:
  enum SideStep : int16_t {
    kRecord0AnswerBox = 5,
    kRecord1AnswerBox = 10,
    kRecord0Button = 15,
    kRecord1Button = 16,
  };
  enum EffectPhase : int32_t { kNoEffect = 0, kNamePlateAtStart = 1, kAnswerBoxAtStart = 2, kStopAtCue = 3 };

  void Show();
  void RequestRound();
  void BeginRound();
  void ShowStep(int16_t step);
  void TryPlaceAnswers();
  void SideStep(int16_t step, bool exit);
  bool PassesOver(int16_t step) const;
  void PlayEffectThen(int32_t effect, EffectPhase phase);
  void OnEffectStarted();
  void OnList(Msg& event);
  void TakeHeldCounts();
  void OnVote(EventHandler* from, int32_t byUser);
  void OnUnvote(EventHandler* from);
  void OnTypedVote(const char* text);
  void OnAlarm(uint32_t elapsed);
  void OnTimeUp();
  void CloseVoting();
  void OnFaceScores();
  void ResultsTick();
  void CountVotes();
  void TransferPoints();
  void CountDownScores();
  void SkipResults();
  void HideStep(int16_t step);
  void ShowFinalResult();
  void Hide();
  void Hurry();
  void Gone();
  void Notice(const char* text);
  void ArmStep(uint32_t ms, int32_t repeat);
  void Replace(int16_t cel, int16_t frame, uint16_t flags);
  void Leave(int16_t cel, int16_t frame);
  void ShowCel(int16_t cel, int16_t frame, uint16_t flags);
  void SetPlaceColour(int place, int colour);

  PictureLayer* layer_ = nullptr;
  PlayerDBService* players_ = nullptr;
  SoundEffectSet* effects_ = nullptr;
  Backdrop* backdrop_ = nullptr;
  CountdownTimer* countdown_ = nullptr;
  xTimerService* step_ = nullptr;
  xTimerService* result_ = nullptr;
  GameProtocol* protocol_ = nullptr;
  AcronymDisplay* acronym_ = nullptr;
  int16_t shown_ = 0, votingOpen_ = 0, leaving_ = 0, nextRoundRequested_ = 0;
  int32_t state_ = kIdle;
  int16_t order_ = 1;
  int32_t roundNumber_ = 0, roundsShown_ = 0, answersPresent_ = 0;
  int16_t answersComplete_ = 0, acronymUp_ = 0, scoresComplete_ = 0;
  int16_t scoresStarted_ = 0;
  // The round's vote counts when they come while the round is still coming
  // up: taken once its answers and buttons are up.
  std::vector<Msg> heldCounts_;
  uint32_t countStep_ = kCountStepMs, transferStep_ = kTransferStepMs, pauseAfterCount_ = kPauseAfterCountMs,
           pauseBeforeCountDown_ = kPauseBeforeCountDownMs, resultDelay_ = kResultDelayMs;
  uint32_t lastRoundPause_ = 0;
  FaceOffSide sides_[2];
  int32_t effectPhase_ = kNoEffect;
  int16_t effectStep_ = 0;
  int16_t countSoundPlayed_ = 0, transferSoundPlayed_ = 0;
  uint32_t alarm10_ = 0, alarm5_ = 0;
  HostVoiceMuteSave mute_;
};
