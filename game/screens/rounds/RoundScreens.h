#pragma once
// The screens of a normal round, as the game room drives them. Each is
// built once (Build) by its owner, made inactive, and then:
//
// - WaitScreen: ET_Start (sent) shows it; ET_CurrentState (0 = the game
//   state number) says what the game is doing; ET_Stop hides it.
// - CountdownScreen: ET_Start (sent) counts down the round time left;
//   ET_Stop; no ET_Started is sent.
// - CompositionScreen: ET_Start (sent, 0 = mode: 0 normal, 1 face-off);
//   ET_Stop. It hears ET_AnswerReceived through its own protocol proxy.
// - VotingRound: ET_Start (sent); the answer list (kind 1) and vote-count
//   list (kind 5), ET_StartScores and typed votes (ET_ChatCommand kind 1)
//   posted by the game room; IsVotingOpen; ET_Stop.
// - CategoryScreen: ET_Start (sent); ET_StartCategories (3 = the chooser),
//   the category list (kind 3) and typed choices (ET_ChatCommand kind 2)
//   posted by the game room; IsChoosingOpen; ET_Stop.
// - InstructionsScreen: ET_Start (sent); ET_Stop; it closes itself after
//   its closing words.
// - FaceOffWaitScreen: Build(depth) once; ET_Start (sent); the bot's
//   ET_StartFaceoffWait (1-3 = the texts) posted by the game room; ET_Stop.
// - FaceOffIntroScreen and FaceOffInstructionsScreen (made for their state):
//   ET_Start (sent; for the rules 0 = 0 face-off player, 1 voter); ET_Stop.
// - FaceOffRoundScreen (made for its state): ET_Start (sent);
//   ET_StartFaceoffVotingRound, the answer (kind 1), vote-count (kind 5) and
//   face-off score (kind 6) lists, ET_StartFaceScores and typed votes
//   (ET_ChatCommand kind 1) posted by the game room; IsVotingOpen, and
//   GetActive while it is shown; ET_Stop.
// - FaceOffSummaryScreen (made for its state): ET_Start (sent); ET_Stop. It
//   reads the face-off from the game statistics.
//
// Every screen answers ET_Stopped to its parent once it has gone (at once
// for an ET_Stop while it is not shown), and sends its parent ET_Started,
// ET_ChatNotice, ET_ScoreSet, ET_ScoreGain, ET_ShowScoreChanges,
// ET_ShowScores, ET_ShowChat and ET_TakeFocus as each one's header says.
// Game thread only. Deliberate departures: game/screens/DEPARTURES.md.

#include "game/screens/faceoff/FaceOffInstructionsScreen.h"
#include "game/screens/faceoff/FaceOffIntroScreen.h"
#include "game/screens/faceoff/FaceOffRoundScreen.h"
#include "game/screens/faceoff/FaceOffSummaryScreen.h"
#include "game/screens/faceoff/FaceOffWaitScreen.h"
#include "game/screens/rounds/AcronymDisplay.h"
#include "game/screens/rounds/CategoryScreen.h"
#include "game/screens/rounds/CompositionScreen.h"
#include "game/screens/rounds/CountdownScreen.h"
#include "game/screens/rounds/InstructionsScreen.h"
#include "game/screens/rounds/VotingRound.h"
#include "game/screens/rounds/VotingRow.h"
#include "game/screens/rounds/VotingUI.h"
#include "game/screens/rounds/WaitScreen.h"
