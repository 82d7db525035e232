#pragma once
// The panel of the voting round: fourteen numbered rows that take the
// composition round's answers in random order (one row per answer, one row
// filled per cue of the last one), carry the vote buttons, and then show
// the round's results on the same rows: each row's votes counted up, the
// winner's award and the second award spoken and counted on, the extra
// point, the striking of rows whose votes do not stand, and at the end the
// transfer of every row's points to the score board.
//
// Fed by its screen (VotingRound) with the answer list (kind 1, held back
// and handed in one message per pass while the rows may be filled), the
// vote-count list (kind 5), ET_Start and ET_Stop, and the calls below. To
// the screen: ET_Started (the answer list ended), ET_ButtonChecked (a vote:
// 0 = the row, 2 = 1 by the user), ET_ScoreGain, ET_ShowScoreChanges and
// ET_Stopped. Game thread only.

#include <cstdint>

#include "duvo/core/EventHandler.h"
#include "duvo/core/xAllocator.h"
#include "game/screens/rounds/VotingRow.h"

class ClipSequencer;
class PictureLayer;
class PlayerDBService;
class SoundEffectSet;
class xTimerService;

class VotingUI : public EventHandler {
 public:
  static constexpr int32_t kPicture = 25000;
  static constexpr int kRows = VotingRow::kRows;
  static constexpr uint32_t kStepMs = 100;
  static constexpr uint32_t kPauseAfterCountingMs = 4000;
  static constexpr uint32_t kPauseAfterSecondMs = 3000;
  static constexpr uint32_t kPauseBeforeStrikingMs = 3000;
  static constexpr const char* kDisplay = "DISPLAY";

  explicit VotingUI(EventHandler* parent) : EventHandler(parent) {}
  ~VotingUI() override;

  void execute() override;
  int ReceiveEvent(Msg& event) override;
  int HandleEvent(Msg& event) override;

  void Build(SoundEffectSet* effects);
  void BeginRows();
  // Real values are kept; "DISPLAY", -1, "DISPLAY", -1 starts the results.
  void SetResults(const char* winnerNick, int32_t winnerPoints, const char* secondNick, int32_t secondPoints);
  void StartTransfer(const char* finalWinnerNick);
  void Finish();

  // The row of an author among the rows in use, or -1.
  int32_t RowOf(const char* nick) const;
  bool IsOwnRow(int32_t row) const;
  bool IsRowUsed(int32_t row) const { return row >= 0 && row < kRows && rowUsed_[row] != 0; }
  ButtonControl* RowButton(int32_t row) const { return row >= 0 && row < kRows ? rows_[row].Button() : nullptr; }
  const char* RowNick(int32_t row) const { return row >= 0 && row < kRows ? rows_[row].Nick() : ""; }
  const VotingRow& Row(int32_t row) const { return rows_[row]; }
  int16_t GetResultsBegun() const { return resultsBegun_; }
  void ClearResultsBegun() { resultsBegun_ = 0; }
  int16_t GetFinished() const { return finished_; }
  void ClearFinished() { finished_ = 0; }
  void SetVotingAllowed(int16_t allowed) { votingAllowed_ = allowed; }
  int16_t GetVotingAllowed() const { return votingAllowed_; }
  int32_t GetState() const { return state_; }
  int32_t GetRowsInUse() const { return rowsInUse_; }
  size_t GetDeferredCount() const { return deferred_.size(); }
  PictureLayer* Layer() const { return layer_; }

 private:
  void Step(uint32_t intervalMs, bool repeat);
  void StopStepping();
  void FillRow(Msg& item);
  int32_t FreeRow();
  void OnAnswerList(Msg& event);
  void OnVoteCounts(Msg& event);
  void OnVoteClick(int32_t row, int32_t byUser, Msg& event);
  void OnRowCue(int16_t cel);
  void HideNextRow();
  void OnButtonStopped(int32_t row);
  void OnStep();
  void CountRows();
  void WinnerStep();
  void SecondStep();
  void ExtraStep();
  void StrikeStep();
  void TransferStep();
  void OnSequenceStarted(int32_t number);
  void OnEffectStarted();
  void ShowWinnerMark();
  void ShowExtraMark();
  int32_t RowOfButton(const EventHandler* button) const;
  int16_t Width412();

  xDeque<Msg> deferred_;
  PictureLayer* layer_ = nullptr;
  SoundEffectSet* effects_ = nullptr;
  ClipSequencer* clips_ = nullptr;
  PlayerDBService* players_ = nullptr;
  int32_t state_ = 0;
  int32_t awardPhase_ = 0;
  int32_t rowsInUse_ = 0;
  VotingRow rows_[kRows];
  int16_t rowUsed_[kRows] = {};
  int16_t firstWinnerStep_ = 0, firstSecondStep_ = 0, countSoundPlayed_ = 0;
  int16_t ready_ = 0;
  int16_t resultsBegun_ = 0;
  xPoint rowOffset_;
  int32_t hideIndex_ = 0, countIndex_ = 0, extraIndex_ = 0, strikeIndex_ = 0;
  int32_t lastSoundedRow_ = -1;
  int32_t countValue_ = 0, strikeValue_ = 0;
  xTimerService* step_ = nullptr;
  xString winnerNick_;
  int32_t winnerPoints_ = 0, winnerRow_ = -1;
  xString secondNick_;
  int32_t secondPoints_ = 0, secondRow_ = -1;
  xString finalWinnerNick_;
  int16_t votingAllowed_ = 0, someStruck_ = 0, someExtra_ = 0, finished_ = 0, waitingEffect_ = 0;
  int16_t takingDown_ = 0;
};
