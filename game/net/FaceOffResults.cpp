/*
 * Answers lookups by player and round after a range check, giving empty text or 0 instead of
 * reading outside the arrays.
 */
#include "game/net/FaceOffResults.h"

const char* FaceOffResults::GetPlayerName(int i) const { return validPlayer(i) ? players[i].name.c_str() : ""; }

const char* FaceOffResults::GetAnswer(int i, int round) const {
  // Rounds count from 1 and the arrays from 0: round 3 reads index 2.
  return validPlayer(i) && validRound(round) ? players[i].answers[round - 1].c_str() : "";
}

int32_t FaceOffResults::GetVotes(int i, int round) const {
  return validPlayer(i) && validRound(round) ? players[i].votes[round - 1] : 0;
}

int32_t FaceOffResults::GetTotal(int i) const { return validPlayer(i) ? players[i].total : 0; }

const char* FaceOffResults::GetRoundAcronym(int round) const {
  return validRound(round) ? acronyms[round - 1].c_str() : "";
}

void FaceOffResults::Reset() { *this = FaceOffResults(); }
