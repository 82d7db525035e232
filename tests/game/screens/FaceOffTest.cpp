// The face-off under the stand-in game room and the scripted bot, from the
// pause before it to its results: the cards of the pause, the announcement
// with both players' names and the host's closing line chosen by the bot's
// value, the rules for a face-off player and for a voter, the voting round
// (answers placed in two places, votes by click and typed in the chat and
// what reaches the bot, the votes counted, the points moved, the winner of
// round 3), a hide that hurries the results, and the results screen with
// its round marks, a player who left ("-Not Found-") and a winner the
// statistics do not name (a tie).
#include <gtest/gtest.h>

#include <algorithm>

#include "RoundFixture.h"
#include "duvo/gfx/StyledTextFields.h"
#include "game/screens/presentation/ClipSequencer.h"
#include "game/screens/presentation/PictureLayer.h"
#include "game/screens/widgets/ButtonControl.h"
#include "game/screens/widgets/CountdownTimer.h"

namespace {

using roundtest::RoundTest;
using roundtest::StandInRoom;

class FaceOff : public RoundTest {
 protected:
  void SetUp() override {
    RoundTest::SetUp();
    // The statistics hear the bot as the game room's do: the results screen
    // reads the face-off from them.
    stats->Attach();
    Msg start(ET_Start);
    client.PostEvent(stats, start);
    Bot("player add bob 5 \"Bob\"");
    Bot("player add carol 3 \"Carol\"");
    ClientStep(4);
  }
  std::string Text(int16_t field) { return GetStyledTextFields()->GetText(field, nullptr, 0); }
  // What a field shows once laid out: its lines, one after the other.
  std::string Shown(int16_t field) {
    std::string shown;
    for (const auto& line : GetStyledTextFields()->Field(field)->lines) shown += (shown.empty() ? "" : " ") + line.text;
    return shown;
  }
  bool Current(EventHandler* screen) { return screen && room->current == screen; }
  // The room has shown the screen of `state` and the screen has said it is up.
  void ExpectUp(int state, std::function<EventHandler*()> screen) {
    ASSERT_TRUE(RunUntil([&] { return room->state == state && screen() && Heard(ET_Started, screen()) > 0; }))
        << "state " << state;
  }
  void Announce(const std::string& role, int value) {
    Bot("start_faceoff_wait 4000 \"Bob\" \"Carol\" \"Face-off\"");
    ASSERT_TRUE(RunUntil([&] { return Text(30) == "Face-off"; }));
    Bot("start_faceoff " + role + " 20000 " + std::to_string(value) + " bob carol");
    ExpectUp(StandInRoom::kFaceOffIntro, [&] { return room->faceOffIntro; });
  }
  // A face-off round's voting with the two answers, until the vote is open.
  FaceOffRoundScreen* OpenVoting(int round, const std::string& first = "Big bad wolf",
                                 const std::string& second = "Brave bold warrior") {
    const std::string r = std::to_string(round);
    Bot("start_faceoff_voting_round 30000 14000 " + r + " BBW");
    Bot("start_list answer 2");
    Bot("list_item answer 0 bob \"" + first + "\"");
    Bot("list_item answer 1 carol \"" + second + "\"");
    Bot("end_list answer");
    EXPECT_TRUE(RunUntil([&] { return room->faceOffRound && room->faceOffRound->IsVotingOpen(); }, 2000));
    Sent();
    return room->faceOffRound;
  }
  // The round's results: the votes, then the players' running scores.
  void Results(int votes0, int votes1, int total0, int total1) {
    Bot("start_face_scores 6000 \"Face-off round\"");
    Bot("start_list vote_count 2");
    Bot("list_item vote_count 0 bob " + std::to_string(votes0) + " 0 0");
    Bot("list_item vote_count 1 carol " + std::to_string(votes1) + " 0 0");
    Bot("end_list vote_count");
    Bot("start_list faceoff_score 2");
    Bot("list_item faceoff_score 0 bob " + std::to_string(total0));
    Bot("list_item faceoff_score 1 carol " + std::to_string(total1));
    Bot("end_list faceoff_score");
  }
  void ClickButton(int record) {
    const xRect r = room->faceOffRound->Layer()->GetFrameRect(static_cast<int16_t>(record ? 224 : 222));
    Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    Settle(10);
  }
  std::vector<std::string> Votes() { return SentStarting("PRIVMSG zbot :response vote "); }
  // The summary's rows as the bot sends them at the end of the face-off
  // ("answer IR" for player I's answer of round R unless `answers` names them).
  void Summary(const std::string& second, const int votes[2][3], const std::string answers[2] = nullptr) {
    int totals[2] = {0, 0};
    for (int r = 1; r <= 3; ++r) {
      Bot("start_faceoff_summary " + std::to_string(r) + " ACR" + std::to_string(r) + " \"summary\"");
      Bot("start_list faceoff_summary 2");
      for (int i = 0; i < 2; ++i) {
        totals[i] += votes[i][r - 1];
        const std::string answer = answers ? answers[i] : "answer " + std::to_string(i) + std::to_string(r);
        Bot("list_item faceoff_summary " + std::to_string(i) + " " + (i ? second : "bob") + " \"" + answer + "\" " +
            std::to_string(votes[i][r - 1]) + " " + std::to_string(totals[i]));
      }
      Bot("end_list faceoff_summary");
    }
    Bot("start_final_scores 8000 \"Bob\"");
  }
};

// ---- The pause, the announcement and the rules ----

TEST_F(FaceOff, ThePauseShowsTheBotsThreeLinesAndGivesWayToTheAnnouncement) {
  Bot("start_faceoff_wait 4000 \"Bob\" \"Carol\" \"Face-off\"");
  ASSERT_TRUE(RunUntil([&] { return Text(30) == "Face-off"; }));
  EXPECT_TRUE(Current(room->faceOffWait));
  EXPECT_EQ(Text(28), "Bob");
  EXPECT_EQ(Text(29), "Carol");
  for (int16_t cel = 0; cel < 3; ++cel) EXPECT_EQ(room->faceOffWait->Layer()->IsCelShown(cel), 1) << cel;
  EXPECT_EQ(room->faceOffWait->Countdown()->IsShown(), 1);

  Bot("start_faceoff faceoff_voter 20000 0 bob carol");
  ExpectUp(StandInRoom::kFaceOffIntro, [&] { return room->faceOffIntro; });
  EXPECT_EQ(Heard(ET_Stopped, room->faceOffWait), 1);
  EXPECT_EQ(room->faceOffWait->GetActive(), 0) << "kept for the room's life, but gone from the screen";
  // The pause gave way before its countdown ran out: nothing of that
  // countdown stays drawn (its body used to stay, under the later screens'
  // countdowns, showing whatever number the last of them had shown).
  Settle(20);
  CountdownTimer* pause = room->faceOffWait->Countdown();
  for (int16_t cel = 0; cel < 4; ++cel)
    EXPECT_FALSE(pause->Layer()->IsCelShown(cel) && pause->Layer()->IsVisible()) << "the pause's countdown " << cel;
}

TEST_F(FaceOff, TheAnnouncementNamesBothPlayersAndItsClosingLineFollowsTheBotsValue) {
  struct Case {
    int value;
    int32_t sequence;
  };
  for (const Case& c : {Case{0, 0}, Case{100, 1}}) {
    SCOPED_TRACE(c.value);
    Announce("faceoff_voter", c.value);
    FaceOffIntroScreen* intro = room->faceOffIntro;
    EXPECT_EQ(Text(17), "It's Time For");
    EXPECT_EQ(Text(18), "Face-Off");
    EXPECT_EQ(intro->GetSequence(), c.sequence);
    // The first name comes with the host's first words, the second after them.
    ASSERT_TRUE(RunUntil([&] { return Text(20) == "Carol"; }, 600));
    EXPECT_EQ(Text(19), "Bob");
    ASSERT_NE(intro->Clips()->Find(c.sequence), nullptr);
    if (c.value == 0) {
      Step(5);
      ExpectGolden("faceoff-intro", xRect(0, 0, 640, 480));
    }
    // The rules follow; the announcement is deleted once it has gone.
    Bot("start_rules faceoff_voter 20000");
    ExpectUp(StandInRoom::kFaceOffVoterRules, [&] { return room->faceOffRules; });
    EXPECT_EQ(room->faceOffIntro, nullptr);
    room->events.clear();
    Bot("start_faceoff_comp_round 8000 4000 1 ABC");
    ASSERT_TRUE(RunUntil([&] { return Current(room->composition) && room->faceOffRules == nullptr; }));
  }
}

TEST_F(FaceOff, TheRulesAreThoseOfAFaceOffPlayerOrOfAVoter) {
  struct Case {
    const char* role;
    int state;
    const char* heading;
    int32_t clip;
  };
  for (const Case& c : {Case{"faceoff_player", StandInRoom::kFaceOffPlayerRules, "Face-off Player Rules", 1208},
                        Case{"faceoff_voter", StandInRoom::kFaceOffVoterRules, "Face-off Voter Rules", 1209}}) {
    SCOPED_TRACE(c.role);
    Bot(std::string("start_rules ") + c.role + " 20000");
    ExpectUp(c.state, [&] { return room->faceOffRules; });
    EXPECT_EQ(Text(16), "Face-Off Instructions");
    EXPECT_EQ(Text(14), c.heading);
    EXPECT_EQ(Text(15), "");
    EXPECT_EQ(room->faceOffRules->GetSequence(), c.clip);
    Bot("start_faceoff_comp_round 8000 4000 1 ABC");
    ASSERT_TRUE(RunUntil([&] { return Current(room->composition) && room->faceOffRules == nullptr; }));
    room->events.clear();
  }
}

// ---- The voting round ----

TEST_F(FaceOff, AnswersStandInTwoPlacesAndEachButtonVotesForItsPlace) {
  // Both orders are drawn; the first button always votes for the first place.
  struct Case {
    int32_t random;
    int16_t order;
  };
  for (const Case& c : {Case{1, 1}, Case{0, 0}}) {
    SCOPED_TRACE(c.random);
    static int32_t drawn;
    drawn = c.random;
    xScreenRandomSource source;
    source.seed = [](uint32_t) {};
    source.next = [] { return drawn; };
    xSetScreenRandomSource(&source);
    FaceOffRoundScreen* round = OpenVoting(1);
    xSetScreenRandomSource(nullptr);
    ASSERT_NE(round, nullptr);
    EXPECT_EQ(round->GetOrder(), c.order);
    const std::string firstNick = c.order == 1 ? "bob" : "carol";
    const std::string secondNick = c.order == 1 ? "carol" : "bob";
    EXPECT_EQ(Text(172), c.order == 1 ? "Big bad wolf" : "Brave bold warrior");
    EXPECT_EQ(Text(176), c.order == 1 ? "Brave bold warrior" : "Big bad wolf");
    EXPECT_EQ(Text(175), "Bob") << "record 0's name plate";
    EXPECT_EQ(Text(179), "Carol");
    EXPECT_EQ(Text(168), "Choose your favorite");

    ClickButton(0);
    EXPECT_EQ(Votes(), std::vector<std::string>{"PRIVMSG zbot :response vote " + firstNick + " 1"});
    ClickButton(1);
    EXPECT_EQ(Votes(), std::vector<std::string>{"PRIVMSG zbot :response vote " + secondNick + " 1"});
    EXPECT_EQ(round->Side(0).button()->IsChecked(), 0) << "the check moved on";
    EXPECT_EQ(round->Side(1).button()->IsChecked(), 1);
    if (c.order == 1) {
      Step(10);
      ExpectGolden("faceoff-voting", xRect(0, 0, 640, 480));
    }
    Bot("start_faceoff_comp_round 8000 4000 2 ABC");
    ASSERT_TRUE(RunUntilRoomHears(ET_Stopped, round));
    ASSERT_TRUE(RunUntil([&] { return room->faceOffRound == nullptr; }));
    room->events.clear();
  }
}

TEST_F(FaceOff, TypedVotesCheckAButtonAndAnswerInTheChat) {
  OpenChat();
  room->chat = box.get();
  FaceOffRoundScreen* round = OpenVoting(1);
  const std::string secondNick = round->InPlace(1).nick.c_str();
  TypeLine("/vote 2");
  EXPECT_EQ(round->Side(1).button()->IsChecked(), 1);
  EXPECT_EQ(Votes(), std::vector<std::string>{"PRIVMSG zbot :response vote " + secondNick + " 1"});
  ASSERT_TRUE(RunUntil([&] { return LastRow().find("Vote Accepted") != std::string::npos; }, 30)) << LastRow();
  for (const char* typed : {"3", "me"}) {
    TypeLine(std::string("/vote ") + typed);
    const std::string notice = std::string("Sorry,") + typed + " is invalid.";
    ASSERT_TRUE(RunUntil([&] { return LastRow().find(notice) != std::string::npos; }, 30)) << LastRow();
  }
  EXPECT_TRUE(Votes().empty());
}

TEST_F(FaceOff, TheVotesAreCountedAndThePointsMovedIntoTheRunningScores) {
  FaceOffRoundScreen* round = OpenVoting(1);
  Results(3, 3, 3, 3);
  // A tie in votes marks both count boxes.
  ASSERT_TRUE(RunUntil([&] { return round->GetState() == FaceOffRoundScreen::kPause; }, 600));
  for (int record : {0, 1}) {
    const FaceOffSide& side = round->Side(record);
    EXPECT_EQ(side.shownCount, 3);
    EXPECT_TRUE(RunUntil([&] { return round->Layer()->GetCelFrame(side.countBoxCel()) >= side.countWinnerFrame(); }, 5))
        << record;
  }
  ASSERT_TRUE(RunUntil([&] { return round->GetState() >= FaceOffRoundScreen::kTransferDone; }, 600));
  EXPECT_EQ(Text(174), "3");
  EXPECT_EQ(Text(178), "3");
  EXPECT_EQ(round->Side(0).shownScore, 3);
  EXPECT_EQ(round->Side(1).shownScore, 3);
  // Rounds 1 and 2 end with the title gone; the name plates stay for the next round.
  ASSERT_TRUE(RunUntil([&] { return round->GetState() == FaceOffRoundScreen::kIdle; }, 300));
  EXPECT_EQ(round->Layer()->IsCelShown(round->Side(0).namePlateCel()), 1);
}

TEST_F(FaceOff, NegativeVotesAreCountedDownToTheirValueAndTheRoundGoesOn) {
  // A count that only climbed "until equal" never reached -2, and the
  // results (and the room, waiting for the screen) stood still for ever.
  FaceOffRoundScreen* round = OpenVoting(1);
  Results(-2, 1, -2, 1);
  ASSERT_TRUE(RunUntil([&] { return round->GetState() >= FaceOffRoundScreen::kPause; }, 300))
      << "stuck counting at " << round->Side(0).shownCount;
  EXPECT_EQ(round->Side(0).shownCount, -2);
  EXPECT_EQ(Text(round->Side(0).countField()), "-2");
  ASSERT_TRUE(RunUntil([&] { return round->GetState() >= FaceOffRoundScreen::kTransferDone; }, 300));
  EXPECT_EQ(Text(174), "-2");
  EXPECT_EQ(Text(178), "1");
}

TEST_F(FaceOff, ScoresThatComeWhileTheRoundComesUpWaitForItsPlatesAndAnswers) {
  // The bot's votes and scores before the screen is up (a short vote, a
  // slow machine): the round still comes up whole, then counts them. (The
  // counts used to start at once and ended the coming up: empty name
  // plates, no answers.)
  Bot("start_faceoff_voting_round 30000 14000 1 BBW");
  Bot("start_list answer 2");
  Bot("list_item answer 0 bob \"Big bad wolf\"");
  Bot("list_item answer 1 carol \"Brave bold warrior\"");
  Bot("end_list answer");
  ASSERT_TRUE(RunUntil([&] { return room->faceOffRound != nullptr; }, 200));
  FaceOffRoundScreen* round = room->faceOffRound;
  Results(2, 1, 2, 1);
  ASSERT_TRUE(RunUntil([&] { return round->GetState() == FaceOffRoundScreen::kPause; }, 2000)) << round->GetState();
  EXPECT_EQ(Text(175), "Bob");
  EXPECT_EQ(Text(179), "Carol");
  EXPECT_EQ(round->Layer()->IsCelShown(round->Side(0).namePlateCel()), 1);
  EXPECT_EQ(round->Layer()->IsCelShown(round->Side(1).namePlateCel()), 1);
  EXPECT_FALSE(Text(172).empty()) << "the answers in their places";
  EXPECT_EQ(round->IsVotingOpen(), 0) << "nothing left to vote on";
  EXPECT_EQ(round->Countdown()->IsRunning(), 0) << "no countdown to a voting that is over";
  ASSERT_TRUE(RunUntil([&] { return round->GetState() >= FaceOffRoundScreen::kTransferDone; }, 600));
  EXPECT_EQ(Text(174), "2");
  EXPECT_EQ(Text(178), "1");
}

TEST_F(FaceOff, ARoundStillLeavingWhenTheNextRoundStartsLeavesAndGivesWay) {
  // The next composition round may start while this round's results still
  // leave (a short scores phase): the room drops the screen's deferred
  // events then. The notices its hide chain waits for (cel ends, the
  // acronym's stop) are its own and must stay: they used to be dropped with
  // the rest, the screen stood on its title, plates and scores for good,
  // and the room, waiting for it, never showed the composition.
  FaceOffRoundScreen* round = OpenVoting(2);
  Results(1, 0, 3, 2);
  ASSERT_TRUE(RunUntil(
      [&] { return round->GetState() >= FaceOffRoundScreen::kTransferDone && round->GetEventQueueCount() > 0; }, 900))
      << round->GetState();
  round->ResetDeferred();
  Bot("start_faceoff_comp_round 8000 4000 3 ABC");
  ASSERT_TRUE(RunUntilRoomHears(ET_Stopped, round, 600)) << "state " << round->GetState();
  EXPECT_TRUE(RunUntil([&] { return room->state == StandInRoom::kFaceOffComposition; }, 100));
}

TEST(FaceOffCount, StepsTowardItsValueWhateverItsSign) {
  struct Case {
    int32_t shown, value, next;
  };
  for (const Case& c :
       {Case{0, 3, 1}, Case{2, 3, 3}, Case{0, -2, -1}, Case{-1, -2, -2}, Case{3, 0, 2}, Case{-3, 0, -2}})
    EXPECT_EQ(FaceOffRoundScreen::StepToward(c.shown, c.value), c.next) << c.shown << " to " << c.value;
}

TEST_F(FaceOff, RoundThreeEndsWithTheWinnerOrATieGame) {
  struct Case {
    int total0, total1;
    const char *who, *word;
    bool record0Lit, record1Lit;
  };
  // A total of 1 is counted down before the score boxes are back in: their
  // leaving must not wait behind art that holds once in.
  for (const Case& c : {Case{5, 2, "Bob", "Wins!", true, false}, Case{4, 4, "Tie", "Game!", true, true},
                        Case{0, 1, "Carol", "Wins!", false, true}}) {
    SCOPED_TRACE(c.who);
    FaceOffRoundScreen* round = OpenVoting(3);
    Results(1, 0, c.total0, c.total1);
    ASSERT_TRUE(RunUntil([&] { return Text(181) == c.word && round->Layer()->IsCelShown(3); }, 1200));
    EXPECT_EQ(Text(180), c.who);
    EXPECT_EQ(round->Layer()->GetCelFrame(round->Side(0).scoreBoxCel()) >= round->Side(0).scoreBoxWinner(),
              c.record0Lit);
    EXPECT_EQ(round->Layer()->GetCelFrame(round->Side(1).scoreBoxCel()) >= round->Side(1).scoreBoxWinner(),
              c.record1Lit);
    EXPECT_EQ(round->GetState(), FaceOffRoundScreen::kPauseBeforeCountDown);
    // The next phase hurries the 30 s wait: the screen is gone in seconds.
    Bot("start_final_scores 8000 \"Bob\"");
    ASSERT_TRUE(RunUntilRoomHears(ET_Stopped, round, 200)) << "state " << round->GetState();
    ASSERT_TRUE(RunUntil([&] { return room->faceOffRound == nullptr; }));
    room->events.clear();
  }
}

TEST_F(FaceOff, AHideWhileThePointsMoveRunsTheRestFourTimesAsFast) {
  FaceOffRoundScreen* round = OpenVoting(3);
  Results(9, 0, 9, 0);
  ASSERT_TRUE(RunUntil(
      [&] { return round->GetState() == FaceOffRoundScreen::kTransfer && round->Side(0).shownScore > 0; }, 600));
  Bot("start_final_scores 8000 \"Bob\"");
  ASSERT_TRUE(RunUntil([&] { return round->IsLeaving() != 0; }, 60));
  EXPECT_EQ(round->GetCountStep(), 37u);
  EXPECT_EQ(round->GetTransferStep(), 37u);
  EXPECT_EQ(round->GetPauseAfterCount(), 375u);
  // The 30 s of round 3 become 3 s: with the leaving art, well within 400
  // passes of 33 ms (the full wait alone would take more than 900).
  ASSERT_TRUE(RunUntil([&] { return round->GetState() == FaceOffRoundScreen::kDone; }, 300)) << round->GetState();
  EXPECT_EQ(round->Side(0).shownScore, 0) << "counted down before it leaves";
  ASSERT_TRUE(RunUntilRoomHears(ET_Stopped, round, 100));
}

TEST_F(FaceOff, WithOneAnswerThereIsNoVote) {
  Bot("start_faceoff_voting_round 30000 14000 1 BBW");
  Bot("start_list answer 2");
  Bot("list_item answer 0 bob \"Big bad wolf\"");
  Bot("list_item answer 1 carol \"\"");
  Bot("end_list answer");
  ASSERT_TRUE(RunUntil(
      [&] { return room->faceOffRound && room->faceOffRound->GetState() == FaceOffRoundScreen::kVoting; }, 2000));
  FaceOffRoundScreen* round = room->faceOffRound;
  EXPECT_EQ(Text(168), "Only one answer was submitted");
  EXPECT_EQ(round->IsVotingOpen(), 0);
  EXPECT_EQ(round->Side(0).button()->IsShown(), 0);
  EXPECT_EQ(round->Side(1).button()->IsShown(), 0);
  EXPECT_EQ(Text(172), "Big bad wolf") << "the one answer stands first";
}

// ---- The results ----

TEST_F(FaceOff, TheResultsShowEachRoundTheMarksOfItsWinnersAndTheWinner) {
  Announce("faceoff_player", 0);
  // Bob takes round 1, both tie round 2 with votes, nobody takes round 3.
  const int votes[2][3] = {{3, 2, 0}, {1, 2, 0}};
  Summary("carol", votes);
  ExpectUp(StandInRoom::kFinalResults, [&] { return room->faceOffSummary; });
  FaceOffSummaryScreen* summary = room->faceOffSummary;
  EXPECT_EQ(summary->GetWinnerSide(), FaceOffSummaryScreen::kFirstPlayer);
  const bool marks[2][3] = {{true, true, false}, {false, true, false}};
  for (int i = 0; i < 2; ++i)
    for (int r = 1; r <= 3; ++r) {
      EXPECT_EQ(summary->GetRoundWin(i, r), marks[i][r - 1] ? 1 : 0) << i << " round " << r;
      EXPECT_EQ(summary->Layer()->IsCelShown(static_cast<int16_t>(11 + 2 * (r - 1) + i)), marks[i][r - 1] ? 1 : 0);
    }
  EXPECT_EQ(Text(241), "Face-Off Results");
  EXPECT_EQ(Text(246), "Bob");
  EXPECT_EQ(Text(247), "Carol");
  EXPECT_EQ(Text(244), "5");
  EXPECT_EQ(Text(245), "3");
  EXPECT_EQ(Text(248), "ACR1");
  EXPECT_EQ(Text(251), "3");
  EXPECT_EQ(Text(254), "2");
  EXPECT_EQ(Text(257), "answer 01");
  EXPECT_EQ(Text(262), "answer 13");
  EXPECT_EQ(Text(263), "Bob");
  EXPECT_EQ(Text(268), "Carol");
  // The winner's side is lit, the other is not.
  EXPECT_GE(summary->Layer()->GetCelFrame(1), 201);
  EXPECT_LT(summary->Layer()->GetCelFrame(2), 212);
  Step(10);
  ExpectGolden("faceoff-summary", xRect(0, 0, 640, 480));

  // The next game's wait takes it away, through every leaving cel.
  Bot("start_faceoff_wait 4000 \"a\" \"b\" \"c\"");
  ASSERT_TRUE(RunUntilRoomHears(ET_Stopped, summary, 600));
  EXPECT_EQ(room->faceOffSummary, nullptr);
}

// The longest answers of a face-off's five-letter round: the robot players'
// longest words for five letters, and long words a person types.
const char* const kLongAnswers[2] = {"Accidentally Tap-dancing Moustached Vegetables Wonderful",
                                     "Cartwheel Nice Aardvarks Mic Anteaters"};

TEST_F(FaceOff, TheLongestAnswersReadWholeInEveryRoundOfTheResults) {
  Announce("faceoff_player", 0);
  const int votes[2][3] = {{1, 2, 0}, {2, 1, 3}};
  const std::string answers[2] = {kLongAnswers[0], kLongAnswers[1]};
  Summary("carol", votes, answers);
  ExpectUp(StandInRoom::kFinalResults, [&] { return room->faceOffSummary; });
  Step(10);
  for (int16_t field = 257; field <= 262; ++field)
    EXPECT_EQ(Shown(field), answers[(field - 257) % 2]) << "field " << field;
  ExpectGolden("faceoff-summary-long-answers", xRect(0, 0, 640, 480));
}

TEST_F(FaceOff, TheLongestAnswersReadWholeWhileTheVoteIsOpen) {
  Announce("faceoff_voter", 0);
  OpenVoting(3, kLongAnswers[0], kLongAnswers[1]);
  Step(20);
  const std::string first = Shown(172), second = Shown(176);
  EXPECT_TRUE((first == kLongAnswers[0] && second == kLongAnswers[1]) ||
              (first == kLongAnswers[1] && second == kLongAnswers[0]))
      << "shown: \"" << first << "\" and \"" << second << "\"";
}

TEST_F(FaceOff, APlayerWhoLeftIsNotFoundAndAWinnerNotNamedIsATie) {
  // Carol left before the face-off was announced: the statistics hold her
  // as "-Not Found-", which is also the winner they name.
  Bot("player remove carol \"gone\"");
  ClientStep(4);
  Announce("faceoff_player", 0);
  ASSERT_TRUE(RunUntil([&] { return Text(20) == "-Not Found-"; }, 600));
  const int votes[2][3] = {{1, 0, 1}, {2, 2, 2}};
  Summary("carol", votes);
  ExpectUp(StandInRoom::kFinalResults, [&] { return room->faceOffSummary; });
  FaceOffSummaryScreen* summary = room->faceOffSummary;
  EXPECT_EQ(Text(247), "-Not Found-");
  EXPECT_STREQ(summary->Results().GetWinner(), "-Not Found-");
  EXPECT_EQ(summary->GetWinnerSide(), FaceOffSummaryScreen::kNoWinner);
  EXPECT_GE(summary->Layer()->GetCelFrame(1), 201) << "a tie lights both players";
  EXPECT_GE(summary->Layer()->GetCelFrame(2), 212);
}

TEST(FaceOffWinner, IsAStoredNameOfOneOfThePlayersOrNobody) {
  struct Case {
    const char *first, *second, *winner;
    int32_t side;
  };
  for (const Case& c :
       {Case{"Bob", "Carol", "Bob", 0}, Case{"Bob", "Carol", "Carol", 1}, Case{"Bob", "Carol", "", -1},
        Case{"Bob", "Carol", "Dave", -1}, Case{"-No Player-", "Carol", "-No Player-", -1},
        Case{"-Not Found-", "Bob", "-Not Found-", -1}, Case{"B\xd8ob\xd8", "Carol", "B\xd8ob\xd8", 0}}) {
    FaceOffResults results;
    results.players[0].name = c.first;
    results.players[1].name = c.second;
    results.winner = c.winner;
    EXPECT_EQ(FaceOffSummaryScreen::WinnerSide(results), c.side) << c.winner;
  }
}

// ---- The whole face-off ----

TEST_F(FaceOff, AWholeFaceOffRunsFromItsCompositionRoundsThroughTheVotingToTheResults) {
  Announce("faceoff_voter", 0);
  Bot("start_rules faceoff_voter 20000");
  ExpectUp(StandInRoom::kFaceOffVoterRules, [&] { return room->faceOffRules; });
  const int totals[3][2] = {{2, 1}, {3, 3}, {5, 4}};
  for (int r = 1; r <= 3; ++r) {
    SCOPED_TRACE(r);
    Bot("start_faceoff_comp_round 8000 4000 " + std::to_string(r) + " ABC");
    ExpectUp(StandInRoom::kFaceOffComposition, [&] { return room->composition; });
    EXPECT_EQ(room->composition->GetMode(), CompositionScreen::kFaceOffRound);
    room->events.clear();
    FaceOffRoundScreen* round = OpenVoting(r);
    ASSERT_NE(round, nullptr);
    EXPECT_EQ(room->current, round);
    EXPECT_EQ(round->GetActive(), 1);
    ClickButton(0);
    EXPECT_EQ(Votes().size(), 1u);
    Results(r == 2 ? 1 : 2, 1, totals[r - 1][0], totals[r - 1][1]);
    ASSERT_TRUE(RunUntil([&] { return round->GetState() >= FaceOffRoundScreen::kTransferDone; }, 900));
    EXPECT_EQ(Text(174), std::to_string(totals[r - 1][0]));
    EXPECT_EQ(Text(178), std::to_string(totals[r - 1][1]));
  }
  ASSERT_TRUE(RunUntil([&] { return Text(181) == "Wins!"; }, 600));
  EXPECT_EQ(Text(180), "Bob");
  const int votes[2][3] = {{2, 1, 2}, {1, 1, 1}};
  Summary("carol", votes);
  ExpectUp(StandInRoom::kFinalResults, [&] { return room->faceOffSummary; });
  EXPECT_EQ(room->faceOffRound, nullptr) << "made for its state only";
  EXPECT_EQ(room->faceOffSummary->GetWinnerSide(), FaceOffSummaryScreen::kFirstPlayer);
}

// The voting may begin while a voter's composition screen is still coming
// up (its tiles still flying in) or already leaving: the screen still goes
// and the voting round comes up, whenever in its show the vote arrives.
TEST_F(FaceOff, TheVotingComesUpWhateverTheCompositionWasDoing) {
  Announce("faceoff_voter", 0);
  Bot("start_rules faceoff_voter 20000");
  ExpectUp(StandInRoom::kFaceOffVoterRules, [&] { return room->faceOffRules; });
  for (int steps = 0; steps < 45; ++steps) {
    SCOPED_TRACE(steps);
    const int round = steps % 3 + 1;
    const std::string r = std::to_string(round);
    Bot("start_faceoff_comp_round 8000 4000 " + r + " ABC");
    ASSERT_TRUE(RunUntil([&] { return Current(room->composition) && room->composition->IsShowing(); }));
    for (int i = 0; i < steps; ++i) {
      Step(1);
      ClientStep();
    }
    FaceOffRoundScreen* voting = OpenVoting(round);
    ASSERT_NE(voting, nullptr);
    EXPECT_TRUE(Current(voting)) << "the composition never left";
    Results(1, 1, 1, 1);
    ASSERT_TRUE(RunUntil([&] { return voting->GetState() >= FaceOffRoundScreen::kTransferDone; }, 900));
  }
}

}  // namespace
