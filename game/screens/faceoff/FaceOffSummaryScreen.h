#pragma once
// The face-off's results: the two players with their totals, each round's
// acronym, answers and votes, a mark for each round a player took, and the
// winner (both players lit on a tie). Everything comes from a copy of the
// game statistics' face-off results. A face-off player hears the results
// over the summary music; a voter keeps the music that plays.
//
// A winner the statistics do not name (empty, "-No Player-", "-Not Found-",
// or a name that is neither player's) is shown as a tie.
//
// Made by the game room when its final-results state begins and deleted
// when it ends. Entry points: Build once; ET_Start (sent) shows it (a
// second one while shown is ignored); ET_Stop takes it away (once). To the
// game room: ET_Started once the winner is shown, ET_Stopped when gone.
// Game thread only.

#include <cstdint>

#include "duvo/core/EventHandler.h"
#include "game/net/FaceOffResults.h"

class Backdrop;
class ClipSequencer;
class CountdownTimer;
class GameProtocol;
class GameStatistics;
class PictureLayer;

class FaceOffSummaryScreen : public EventHandler {
 public:
  static constexpr int32_t kPicture = 9000;
  static constexpr int32_t kSummaryMusic = 6;
  static constexpr int kMaxNameLength = 63;
  enum Side : int32_t { kNoWinner = -1, kFirstPlayer = 0, kSecondPlayer = 1 };

  explicit FaceOffSummaryScreen(EventHandler* parent) : EventHandler(parent) {}
  ~FaceOffSummaryScreen() override;

  int HandleEvent(Msg& event) override;

  void Build();

  // 0 or 1 for the player whose stored name the winner text is; -1 otherwise.
  static int32_t WinnerSide(const FaceOffResults& results);
  // Whether player i (0, 1) took round r (1-3): votes above 0 and at least the other's.
  static bool TookRound(const FaceOffResults& results, int i, int round);

  int32_t GetWinnerSide() const { return winner_; }
  int16_t GetRoundWin(int i, int round) const;
  int16_t IsLeaving() const { return leaving_; }
  const FaceOffResults& Results() const { return results_; }
  PictureLayer* Layer() const { return layer_; }
  CountdownTimer* Countdown() const { return countdown_; }

 private:
  void Show();
  void Fill();
  void ShowStep(int16_t step);
  void ShowMark(int16_t mark);
  void ShowWinner();
  void Hide();
  void HideStep(int16_t step);
  void LeaveMark(int16_t mark);
  void Release(int16_t cel);
  void Gone();

  GameProtocol* protocol_ = nullptr;
  PictureLayer* layer_ = nullptr;
  ClipSequencer* clips_ = nullptr;
  GameStatistics* statistics_ = nullptr;
  CountdownTimer* countdown_ = nullptr;
  Backdrop* backdrop_ = nullptr;
  FaceOffResults results_;
  int32_t winner_ = kNoWinner;
  int16_t leaving_ = 0;
  int16_t roundWins_[6] = {};
  int16_t shown_ = 0;
  uint32_t cued_ = 0;  // the cels whose cue has come in this showing
};
