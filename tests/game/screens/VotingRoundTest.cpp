// The voting round under the stand-in game room and the scripted bot: the
// answers in their rows, votes by click and typed in the chat (and what
// reaches the bot), the results counted on the rows with the awards, the
// extra point and a struck row, the points handed on at the hide, the host
// voice of the results heard in order, and answer lists that do not fit
// the fourteen rows.
#include <gtest/gtest.h>

#include <set>

#include "GameDataRuns.h"
#include "RoundFixture.h"
#include "SoundCapture.h"
#include "duvo/gfx/AnimationList.h"
#include "duvo/gfx/SpriteScene.h"
#include "duvo/gfx/StyledTextFields.h"
#include "game/screens/presentation/PictureLayer.h"
#include "game/screens/sound/SoundPlayer.h"
#include "game/screens/widgets/ButtonControl.h"
#include "game/screens/widgets/CountdownTimer.h"

namespace {

using roundtest::RoundTest;

class Voting : public RoundTest {
 protected:
  explicit Voting(bool sound = false) : RoundTest(sound) {}
  void SetUp() override {
    RoundTest::SetUp();
    Bot("player add bob 5 \"Bob\"");
    Bot("player add carol 3 \"Carol\"");
    ClientStep(4);
  }
  VotingRound* Screen() { return room->voting; }
  VotingUI* Panel() { return room->voting->Panel(); }
  // The voting round with three answers, until the player may vote.
  void OpenVoting() {
    Bot("start_voting_round 40000 20000 2");
    Bot("start_list answer 3");
    Bot("list_item answer 0 bob \"Big bad wolf\"");
    Bot("list_item answer 1 " + Own() + " \"Bright blue water\"");
    Bot("list_item answer 2 carol \"Brave bold warrior\"");
    Bot("end_list answer");
    ASSERT_TRUE(RunUntil([&] { return std::string(Screen()->GetMessage()) == "Choose your favorite"; }));
    Sent();
  }
  // The centre of row J's vote button.
  void ClickRow(int32_t row) {
    const xRect r = Panel()->Layer()->GetFrameRect(static_cast<int16_t>(114 + 2 * row));
    Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    Settle(10);
  }
  // The voting round of a full room: fourteen players, the player last,
  // each with the same answer, until the player may vote. Their nicks.
  std::vector<std::string> OpenFullRoom() {
    for (const char* nick : {"bob", "carol"}) Bot(std::string("player remove ") + nick + " \"gone\"");
    std::vector<std::string> nicks;
    for (int i = 0; i + 1 < VotingUI::kRows; ++i) {
      nicks.push_back("p" + std::to_string(i));
      Bot("player add " + nicks.back() + " 0 \"Robin\"");
    }
    nicks.push_back(Own());
    ClientStep(20);
    Bot("start_voting_round 40000 20000 2");
    Bot("start_list answer 14");
    for (size_t i = 0; i < nicks.size(); ++i)
      Bot("list_item answer " + std::to_string(i) + " " + nicks[i] + " \"Sunny Seven Apples\"");
    Bot("end_list answer");
    EXPECT_TRUE(RunUntil([&] { return std::string(Screen()->GetMessage()) == "Choose your favorite"; }, 2000));
    Sent();
    return nicks;
  }
  std::vector<std::string> Votes() { return SentStarting("PRIVMSG zbot :response vote "); }
  // Row J's texts: right of its vote button to the end of its count, inside
  // its frame's edges (the first row's corners lie over the title's panel).
  xRect RowTexts(int32_t row) {
    const xRect frame = Panel()->Layer()->GetFrameRect(static_cast<int16_t>(44 + 5 * row));
    return xRect(static_cast<int16_t>(frame.left + 44), static_cast<int16_t>(frame.top + 2),
                 static_cast<int16_t>(frame.left + 392), static_cast<int16_t>(frame.bottom - 2));
  }
  // The pixels in which two rows' texts differ on the screen now.
  int RowsDiffer(int32_t a, int32_t b) {
    screen->Capture();
    const xRect ra = RowTexts(a), rb = RowTexts(b);
    int n = 0;
    for (int y = 0; y < ra.Height(); ++y)
      for (int x = 0; x < ra.Width(); ++x)
        n += screen->At(ra.left + x, ra.top + y) != screen->At(rb.left + x, rb.top + y);
    return n;
  }
};

TEST_F(Voting, AnswersFillARowEachAndAClickVotesForAnotherPlayer) {
  OpenVoting();
  EXPECT_EQ(Panel()->GetRowsInUse(), 3);
  std::set<std::string> authors;
  for (int32_t j = 0; j < 3; ++j) authors.insert(Panel()->RowNick(j));
  EXPECT_EQ(authors, (std::set<std::string>{"bob", "carol", Own()}));
  const int32_t own = Panel()->RowOf(Own().c_str()), bob = Panel()->RowOf("bob"), carol = Panel()->RowOf("carol");

  ClickRow(own);
  EXPECT_STREQ(Screen()->GetMessage(), "Can't vote for yourself");
  EXPECT_EQ(Panel()->RowButton(own)->IsChecked(), 0);
  EXPECT_TRUE(Votes().empty());

  ClickRow(bob);
  EXPECT_STREQ(Screen()->GetMessage(), "Vote Accepted");
  EXPECT_EQ(Votes(), std::vector<std::string>{"PRIVMSG zbot :response vote bob 2"});
  ClickRow(carol);
  EXPECT_EQ(Votes(), std::vector<std::string>{"PRIVMSG zbot :response vote carol 2"});
  EXPECT_EQ(Panel()->RowButton(bob)->IsChecked(), 0) << "the check moved on";
  EXPECT_EQ(Panel()->RowButton(carol)->IsChecked(), 1);
  Step(20);
  ExpectGolden("voting-voted", xRect(0, 0, 640, 480));
}

// A full room, thirteen players named alike and the player, all with the
// same answer: every other player's row draws its answer and (in the
// results) its name and count as the others do, so no row reads smaller, in
// another colour or in another place.
TEST_F(Voting, EveryRowDrawsItsAnswerNameAndCountAlike) {
  const std::vector<std::string> nicks = OpenFullRoom();
  ASSERT_EQ(Panel()->GetRowsInUse(), VotingUI::kRows);
  Step(20);
  const int32_t own = Panel()->RowOf(Own().c_str()), first = own == 0 ? 1 : 0;
  auto differing = [&](int32_t row) { return RowsDiffer(first, row); };
  // The rows are drawn at all: the first row's answer has an ink of its own
  // on the row's ground.
  screen->Capture();
  std::set<uint32_t> inks;
  const xRect sample = RowTexts(first);
  for (int x = sample.left; x < sample.right; ++x) inks.insert(screen->At(x, (sample.top + sample.bottom) / 2));
  ASSERT_GE(inks.size(), 2u) << "no text drawn on row " << first + 1;
  for (int32_t row = 0; row < VotingUI::kRows; ++row)
    if (row != own) {
      EXPECT_EQ(differing(row), 0) << "row " << row + 1;
    }
  std::vector<uint32_t> voting;  // the first row's texts before the results
  for (int y = sample.top; y < sample.bottom; ++y)
    for (int x = sample.left; x < sample.right; ++x) voting.push_back(screen->At(x, y));
  // The results: two votes for every answer, and no winner nor second to
  // mark a row apart.
  Bot("start_list vote_count 14");
  for (size_t i = 0; i < nicks.size(); ++i) Bot("list_item vote_count " + std::to_string(i) + " " + nicks[i] + " 2 1 0");
  Bot("end_list vote_count");
  Bot("start_scores 30000 ip0 0 ip0 0");
  ASSERT_TRUE(RunUntil([&] { return Panel()->GetState() >= 8; }, 3000)) << "the counting did not end";  // before the striking
  Step(5);
  screen->Capture();
  size_t changed = 0, at = 0;
  for (int y = sample.top; y < sample.bottom; ++y)
    for (int x = sample.left; x < sample.right; ++x) changed += screen->At(x, y) != voting[at++];
  ASSERT_GT(changed, 0u) << "no count drawn on row " << first + 1;
  for (int32_t row = 0; row < VotingUI::kRows; ++row)
    if (row != own) {
      EXPECT_EQ(differing(row), 0) << "row " << row + 1 << "'s count";
    }
}

// In a full room every row stands whole in the game area, clear of the
// "Voting Round" panel and of the chat's input line below it, in each of
// its looks, and the last row's number button votes for the last row.
TEST_F(Voting, AFullRoomsFourteenRowsStandClearAndTheLastVotes) {
  OpenFullRoom();
  ASSERT_EQ(Panel()->GetRowsInUse(), VotingUI::kRows);
  zevtest::RunRect input;
  ASSERT_TRUE(zevtest::GameDataRun("ChatBox.srf", 3, &input));
  // The chat box's layer spans 1024 x 768 around the 640 x 480 game area.
  const xRect chat(static_cast<int16_t>(input.left - 192), static_cast<int16_t>(input.top - 144),
                   static_cast<int16_t>(input.right - 192), static_cast<int16_t>(input.bottom - 144));
  const xRect panel = Screen()->Layer()->GetFrameRect(646);
  const xRect area(0, 0, 640, 480);
  auto apart = [](const xRect& a, const xRect& b) {
    return a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top;
  };
  for (int32_t row = 0; row < VotingUI::kRows; ++row)
    for (int frame : {44 + 5 * row, 46 + 5 * row, 258 + 9 * row, 384 + 2 * row, 618 + 2 * row, 114 + 2 * row}) {
      const xRect r = Panel()->Layer()->GetFrameRect(static_cast<int16_t>(frame));
      SCOPED_TRACE("row " + std::to_string(row + 1) + ", frame " + std::to_string(frame));
      EXPECT_TRUE(r.left >= area.left && r.top >= area.top && r.right <= area.right && r.bottom <= area.bottom);
      EXPECT_TRUE(apart(r, panel)) << "under the \"Voting Round\" panel";
      EXPECT_TRUE(apart(r, chat)) << "under the chat's input line";
    }
  // The rows are filled in random order: the last may be the player's own.
  const int32_t last = VotingUI::kRows - 1;
  const bool own = Own() == Panel()->RowNick(last);
  ClickRow(last);
  EXPECT_STREQ(Screen()->GetMessage(), own ? "Can't vote for yourself" : "Vote Accepted");
  EXPECT_EQ(Votes(), own ? std::vector<std::string>{}
                         : std::vector<std::string>{std::string("PRIVMSG zbot :response vote ") + Panel()->RowNick(last) + " 2"});
}

// A seven-letter round's answers are phrases of seven words, read whole
// while the vote is open (cut short to fit beside the name in the results).
TEST_F(Voting, ASevenWordAnswerReadsWholeWhileTheVoteIsOpen) {
  const std::string answer = "Singing Walruses Limbo Llamas Ask Red Elephants";
  Bot("start_voting_round 40000 20000 7");
  Bot("start_list answer 2");
  Bot("list_item answer 0 bob \"" + answer + "\"");
  Bot("list_item answer 1 " + Own() + " \"Something Else\"");
  Bot("end_list answer");
  ASSERT_TRUE(RunUntil([&] { return std::string(Screen()->GetMessage()) == "Choose your favorite"; }));
  Step(20);
  const TextField* field = GetStyledTextFields()->Field(static_cast<int16_t>(124 + 3 * Panel()->RowOf("bob")));
  ASSERT_EQ(field->lines.size(), 1u);
  EXPECT_EQ(field->lines[0].text, answer);
}

// Players vote for a phrase, not for a friend: while the vote is open two
// rows of one answer by two players look alike, and only the results show
// whose each was.
TEST_F(Voting, NoRowShowsWhoWroteItUntilTheResults) {
  Bot("start_voting_round 40000 20000 2");
  Bot("start_list answer 3");
  Bot("list_item answer 0 bob \"Sunny Seven Apples\"");
  Bot("list_item answer 1 carol \"Sunny Seven Apples\"");
  Bot("list_item answer 2 " + Own() + " \"Something Else\"");
  Bot("end_list answer");
  ASSERT_TRUE(RunUntil([&] { return std::string(Screen()->GetMessage()) == "Choose your favorite"; }));
  Step(20);
  const int32_t bob = Panel()->RowOf("bob"), carol = Panel()->RowOf("carol");
  EXPECT_EQ(RowsDiffer(bob, carol), 0) << "a row tells who wrote it during the vote";
  Bot("start_list vote_count 3");
  Bot("list_item vote_count 0 bob 1 1 0");
  Bot("list_item vote_count 1 carol 1 1 0");
  Bot("list_item vote_count 2 " + Own() + " 1 1 0");
  Bot("end_list vote_count");
  Bot("start_scores 30000 ip0 0 ip0 0");
  ASSERT_TRUE(RunUntil([&] { return Panel()->GetState() >= 8; }, 3000)) << "the counting did not end";
  Step(5);
  EXPECT_GT(RowsDiffer(bob, carol), 0) << "the results do not tell Bob's row from Carol's";
}

TEST_F(Voting, TypedVotesCheckTheRowAndAnswerInTheChat) {
  OpenChat();
  room->chat = box.get();
  OpenVoting();
  const int32_t bob = Panel()->RowOf("bob");
  TypeLine("/vote " + std::to_string(bob + 1));
  EXPECT_EQ(Panel()->RowButton(bob)->IsChecked(), 1);
  EXPECT_EQ(Votes(), std::vector<std::string>{"PRIVMSG zbot :response vote bob 2"});
  ASSERT_TRUE(RunUntil([&] { return LastRow().find("Vote Accepted") != std::string::npos; }, 30)) << LastRow();
  TypeLine("/vote " + std::to_string(bob + 1));
  EXPECT_EQ(Votes(), std::vector<std::string>{"PRIVMSG zbot :response vote bob 2"}) << "every typed vote is sent";
  TypeLine("/vote 9");
  EXPECT_STREQ(Screen()->GetMessage(), "Sorry,9 is invalid.");
  ASSERT_TRUE(RunUntil([&] { return LastRow().find("Sorry,9 is invalid.") != std::string::npos; }, 30));
  TypeLine("/vote me");
  EXPECT_STREQ(Screen()->GetMessage(), "Sorry,me is invalid.");
  EXPECT_TRUE(Votes().empty());
}

TEST_F(Voting, AVoteAfterTheTimeIsRefused) {
  Bot("start_voting_round 5000 1000 2");
  Bot("start_list answer 1");
  Bot("list_item answer 0 bob \"Big bad wolf\"");
  Bot("end_list answer");
  ASSERT_TRUE(RunUntil([&] { return std::string(Screen()->GetMessage()) == "Time is up!"; }));
  EXPECT_EQ(Screen()->IsVotingOpen(), 0);
  ClickRow(Panel()->RowOf("bob"));
  EXPECT_TRUE(Votes().empty());
  EXPECT_EQ(Panel()->RowButton(Panel()->RowOf("bob"))->IsChecked(), 0);
}

TEST_F(Voting, ResultsAreCountedOnTheRowsAndThePointsFlowOnAtTheHide) {
  OpenVoting();
  ClickRow(Panel()->RowOf("bob"));
  // bob: 2 votes, the winner's 3 on top; the player: 1 vote and the extra
  // point; carol: 1 vote, second (1 point), then struck.
  Bot("start_list vote_count 3");
  Bot("list_item vote_count 0 bob 2 1 0");
  Bot("list_item vote_count 1 " + Own() + " 1 1 1");
  Bot("list_item vote_count 2 carol 1 0 0");
  Bot("end_list vote_count");
  Bot("start_scores 30000 bob 3 carol 1");
  const int32_t bob = Panel()->RowOf("bob"), own = Panel()->RowOf(Own().c_str()), carol = Panel()->RowOf("carol");
  ASSERT_TRUE(RunUntil([&] { return Panel()->GetState() == 0 && Panel()->Row(carol).votes == 2 &&
                                    Panel()->Layer()->IsCelShown(Panel()->Row(own).ExtraMarkCel()); },
                       1500));
  // Awards and the extra point are on the rows; the struck row lost its mark.
  EXPECT_EQ(Panel()->Row(bob).votes, 5);
  EXPECT_EQ(Panel()->Row(own).votes, 2);
  EXPECT_EQ(Panel()->Layer()->IsCelShown(Panel()->Row(bob).WinnerMarkCel()), 1);
  ASSERT_TRUE(RunUntil([&] { return !Panel()->Layer()->IsCelShown(Panel()->Row(carol).SecondMarkCel()); }, 100));
  EXPECT_EQ(room->Count(ET_ShowScoreChanges), 1);
  ExpectGolden("voting-results", xRect(0, 0, 640, 480));

  // The next phase hides the screen: every row's points are handed on, the
  // struck row's none.
  room->events.clear();
  Bot("start_categories 20000 10000 3 bob");
  ASSERT_TRUE(RunUntilRoomHears(ET_Stopped, Screen()));
  std::vector<std::pair<std::string, int32_t>> gains;
  std::vector<int32_t> changes;
  for (const Msg& m : room->events) {
    if (m.GetSender() != Screen()) continue;
    if (m.GetCode() == ET_ScoreGain) gains.emplace_back(m.GetParamText(0), m.GetParamLong(1));
    if (m.GetCode() == ET_ShowScoreChanges) changes.push_back(m.GetParamLong(0));
  }
  std::vector<std::pair<std::string, int32_t>> expected;
  for (int32_t j = 0; j < VotingUI::kRows; ++j) {
    if (j == bob)
      for (int32_t left : {4, 3, 2, 1, 0}) expected.emplace_back("bob", left);
    if (j == own)
      for (int32_t left : {1, 0}) expected.emplace_back(Own(), left);
  }
  EXPECT_EQ(gains, expected);
  EXPECT_EQ(changes, (std::vector<int32_t>{0, 0})) << "the panel's end and the screen's";
  EXPECT_EQ(room->current, room->category);
}

TEST_F(Voting, TheAwardMarksStandBesideTheRowsTheyAreFor) {
  // The second place's mark once stood as many rows below its row again as
  // its row is below the first (its frames are drawn at their rows already).
  OpenVoting();
  const int32_t bobRow = Panel()->RowOf("bob"), carolRow = Panel()->RowOf("carol");
  const char* second = carolRow > bobRow ? "carol" : "bob";
  const char* winner = carolRow > bobRow ? "bob" : "carol";
  ASSERT_GT(Panel()->RowOf(second), 0);
  Bot(std::string("start_scores 30000 ") + winner + " 3 " + second + " 1");
  PictureLayer* layer = Panel()->Layer();
  const VotingRow& secondRow = Panel()->Row(Panel()->RowOf(second));
  const VotingRow& winnerRow = Panel()->Row(Panel()->RowOf(winner));
  ASSERT_TRUE(RunUntil([&] { return layer->IsCelShown(secondRow.SecondMarkCel()) != 0; }, 1500));
  auto boundsOf = [&](int16_t cel) {
    const int16_t record = layer->Animations()->GetSceneRecord(cel);
    EXPECT_GE(record, 0) << "cel " << cel;
    return record >= 0 ? layer->Scene()->Record(record)->bounds : xRect();
  };
  struct Mark {
    const char* what;
    const VotingRow& row;
    int16_t cel;
  };
  for (const Mark& mark : {Mark{"winner", winnerRow, winnerRow.WinnerMarkCel()},
                           Mark{"second", secondRow, secondRow.SecondMarkCel()}}) {
    const xRect at = boundsOf(mark.cel);
    const xRect row = boundsOf(mark.row.Cel());
    const int middle = (at.top + at.bottom) / 2;
    EXPECT_TRUE(middle >= row.top && middle < row.bottom)
        << mark.what << "'s mark at y " << at.top << "-" << at.bottom << ", its row at " << row.top << "-"
        << row.bottom;
  }
}

TEST_F(Voting, AWinnerWithoutPointsDoesNotStallTheResults) {
  // start_scores with 0 points for the winner once stopped the results
  // after the winner's mark: nothing moved on to the second award.
  OpenVoting();
  Bot("start_scores 30000 bob 0 carol 2");
  const int32_t carol = Panel()->RowOf("carol");
  ASSERT_TRUE(RunUntil([&] { return Panel()->Layer()->IsCelShown(Panel()->Row(carol).SecondMarkCel()) != 0; }, 1200));
  ASSERT_TRUE(RunUntil([&] { return Panel()->Row(carol).votes == 2; }, 100));
}

TEST_F(Voting, AnswerListsThatDoNotFitTheRowsNeverGiveAVoteToAnotherAuthor) {
  // The bot's count is outside input: 20 (more than the 14 rows), 0 (once a
  // division by zero) and fewer than the items that follow (once several
  // answers shared a row, and a vote for it went to the last author).
  struct Case {
    int count, items, rows;
  };
  for (const Case& c : {Case{20, 16, 14}, Case{0, 3, 3}, Case{2, 5, 5}}) {
    SCOPED_TRACE(c.count);
    std::vector<std::string> nicks;
    for (int i = 0; i < c.items; ++i) {
      nicks.push_back("p" + std::to_string(i));
      Bot("player add " + nicks.back() + " 0 \"P" + std::to_string(i) + "\"");
    }
    Bot("start_voting_round 40000 20000 2");
    Bot("start_list answer " + std::to_string(c.count));
    for (int i = 0; i < c.items; ++i)
      Bot("list_item answer " + std::to_string(i) + " " + nicks[i] + " \"answer " + std::to_string(i) + "\"");
    Bot("end_list answer");
    ASSERT_TRUE(RunUntil([&] { return std::string(Screen()->GetMessage()) == "Choose your favorite"; }, 2000));
    EXPECT_EQ(Panel()->GetRowsInUse(), c.rows);
    std::set<std::string> seen;
    for (int32_t j = 0; j < c.rows; ++j) {
      ASSERT_TRUE(Panel()->IsRowUsed(j));
      seen.insert(Panel()->RowNick(j));
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(c.rows)) << "one author per row";
    Sent();
    for (int32_t j = 0; j < c.rows; ++j) {
      ClickRow(j);
      EXPECT_EQ(Votes(), std::vector<std::string>{"PRIVMSG zbot :response vote " + std::string(Panel()->RowNick(j)) +
                                                  " 2"});
    }
    Bot("start_comp_round 34000 30000 3 AB \"Sports\"");
    ASSERT_TRUE(RunUntilRoomHears(ET_Stopped, Screen()));
    room->events.clear();
    for (const std::string& n : nicks) Bot("player remove " + n + " \"gone\"");
    ClientStep(4);
  }
}

TEST(VotingGrace, IsThreeSecondsLessWhatTheResultsTimeHasPassed) {
  struct Case {
    int64_t since;
    uint32_t left, grace;
  };
  for (const Case& c : {Case{-500, 0, 3000}, Case{1000, 10000, 3000}, Case{10000, 10000, 3000},
                        Case{11000, 10000, 2000}, Case{12999, 10000, 1}, Case{13000, 10000, 1}})
    EXPECT_EQ(VotingRound::GraceDelay(c.since, c.left), c.grace) << c.since;
}

// ---- The results heard ----

class VotingAloud : public Voting {
 protected:
  VotingAloud() : Voting(true) {}
};

TEST_F(VotingAloud, TheHostAnnouncesTheResultsAndTheWinnersPointsInOrder) {
  for (int ch = 0; ch < 4; ++ch) SetSoundMuted(ch, 0);
  SetMusicMuted(1);
  OpenVoting();
  SetSoundMuted(kEffectsChannel, 1);  // the host's voice alone from here
  plat::clearNullAudioPlayed();
  Bot("start_scores 30000 bob 3 carol 0");
  ASSERT_TRUE(RunUntil([&] { return Panel()->GetState() >= 8; }, 1500));
  Step(60);  // the second award's words to their end
  const std::vector<double> heard = soundtest::Envelope(soundtest::SamplesOf(plat::nullAudioPlayed(), 0));
  soundtest::ExpectClipsInOrder(heard, {1205, 1213, 1103, 1214, 1232}, 0.7);
}

}  // namespace
