#pragma once
// How long each phase of a game lasts in the room bot: one named table of
// round times, chosen per run, and a seed that makes a run repeatable.
//
//   test    the fast pace the protocol tests were written for (a game with
//           its face-off in well under a minute);
//   quick   short, but at a pace a person can follow on the wall clock: for
//           tests that play through real windows;
//   person  a party game's pace, for `make run`.
//
// A pace text is a name, optionally followed by overrides of single times:
// "quick,comp=15000,vote=8000". The names of the times are those of the
// bot's command line options without their dashes.

#include <cstdint>
#include <string>

namespace bot {

struct RoomPace {
  int rounds = 2;
  int startDelayMs = 500;
  int compMs = 3000;
  int voteMs = 2000;
  int scoresMs = 1000;
  int categoryMs = 1500;
  int faceoffCompMs = 2000;
  int faceoffVoteMs = 1500;
  int finalMs = 1000;
};

// Reads a pace text into `pace`; false (with the reason in `error`) for an
// unknown name or time, or a time that is not a positive number.
bool ParseRoomPace(const std::string& text, RoomPace* pace, std::string* error);

// Sets one time by its option name ("comp", "faceoff-vote", "rounds", ...);
// false when the name is not one of them.
bool SetPaceTime(RoomPace* pace, const std::string& name, int value);

// The table in one line, as the bot's transcript carries it:
// "rounds=5 start-delay=8000 comp=60000 ...".
std::string DescribePace(const RoomPace& pace);

}  // namespace bot
