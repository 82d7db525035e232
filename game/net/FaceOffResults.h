#pragma once
// The face-off of the current game: two players with their answers and
// votes of rounds 1 to 3, the round acronyms and the winner (empty on a tie).
// Copied whole by the face-off summary screen.

#include <cstdint>
#include <string>

#include "duvo/core/xAllocator.h"

struct FaceOffPlayerResult {
  xString name;
  xString answers[3];
  int32_t votes[3] = {0, 0, 0};
  int32_t total = 0;
};

class FaceOffResults {
 public:
  static constexpr int kPlayers = 2;
  static constexpr int kRounds = 3;

  // Player i (0 or 1) and round (1 to 3); others give "" or 0.
  const char* GetPlayerName(int i) const;
  const char* GetAnswer(int i, int round) const;
  int32_t GetVotes(int i, int round) const;
  int32_t GetTotal(int i) const;
  const char* GetRoundAcronym(int round) const;
  const char* GetWinner() const { return winner.c_str(); }
  void Reset();
  // Checked access for writers: null outside the ranges.
  FaceOffPlayerResult* Player(int i) { return validPlayer(i) ? &players[i] : nullptr; }
  static bool validPlayer(int i) { return i >= 0 && i < kPlayers; }
  static bool validRound(int round) { return round >= 1 && round <= kRounds; }

  FaceOffPlayerResult players[kPlayers];
  xString acronyms[kRounds];
  xString winner;
};
