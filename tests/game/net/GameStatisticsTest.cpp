// The statistics report written from a game's commands, against golden text.
#include <fstream>
#include <sstream>

#include "ProtocolFixture.h"
#include "game/net/GameStatistics.h"

namespace {

class StatisticsFixture : public ProtocolFixture {
 protected:
  void SetUp() override {
    ProtocolFixture::SetUp();
    // Created after the base has set up the protocol and attached before ET_Start is posted.
    // TearDown goes the other way and deletes it before the base takes the protocol apart.
    stats = new GameStatistics(&room, true);
    stats->Attach();
    Msg start(ET_Start);
    client.PostEvent(stats, start);
  }
  void TearDown() override {
    delete stats;
    ProtocolFixture::TearDown();
  }
  std::string Report(bool current) {
    GameStatistics::Report lines;
    stats->GetReport(lines, current);
    std::string text;
    for (const auto& line : lines) text += std::string(line) + "\n";
    return text;
  }
  Recorder room{&client};
  GameStatistics* stats = nullptr;
};

TEST_F(StatisticsFixture, AFullGameGivesTheGoldenReport) {
  JoinGame();
  // One game in the bot's own order: players, two normal rounds with the second won by nobody,
  // then a face-off. The faceoff_summary row numbered 7 lies outside the announced list of 2; its
  // 9 points would put ip6 ahead of Bob, so Bob winning by 3 to 2 shows that it is ignored.
  for (const char* line : {
           "start_list player 2", "list_item player 0 ip5 0 \"Bob\"", "list_item player 1 ip6 0 \"Dee\xd8z\"",
           "end_list player", "start_game 5000 0 1",
           "start_comp_round 60000 30000 1 BGT \"Big Things\"", "start_voting_round 30000 20000 1",
           "list_item answer 0 ip5 \"Big Green Tree\"", "list_item answer 1 ip6 \"Bring Good Tea\"",
           "start_list voted_for 2", "list_item voted_for 0 ip5 ip6", "list_item voted_for 1 ip6 ip5",
           "list_item voted_for 2 ip6 ip5", "end_list voted_for", "start_scores 9000 ip6 3 x 2",
           "start_scores 9000 ip5 3 x 2", "start_comp_round 60000 30000 2 AB \"Animals\"",
           "start_voting_round 30000 20000 2", "start_scores 9000 nobody 0 x 0",
           "start_faceoff faceoff_voter 20000 0 ip5 ip6", "start_faceoff_comp_round 20000 10000 1 XY",
           "start_faceoff_voting_round 20000 10000 1 XY", "list_item answer 0 ip5 \"Xtra Yummy\"",
           "list_item answer 1 ip6 \"Xmas Yule\"", "start_faceoff_summary 1 XY x", "start_list faceoff_summary 2",
           "list_item faceoff_summary 0 ip5 \"\" 3 3", "list_item faceoff_summary 1 ip6 \"\" 2 2",
           "list_item faceoff_summary 7 ip6 \"\" 9 9", "end_list faceoff_summary",
           "start_final_scores 9000 x"}) {
    Bot(line);
    ASSERT_EQ(Step(2), 0) << line;
  }
  ASSERT_EQ(Step(4), 0);
  // ZEV_SOURCE_DIR must be set for the test run, since a string cannot be built from a null
  // pointer.
  std::string golden = std::string(std::getenv("ZEV_SOURCE_DIR")) + "/tests/game/net/fixtures/statistics-report.txt";
  std::ifstream in(golden);
  std::stringstream expected;
  expected << in.rdbuf();
  std::string actual = Report(false);
  // On a difference the report is written beside the golden text, so the two files can be compared
  // directly.
  if (actual != expected.str()) std::ofstream(golden + ".FAILED") << actual;
  EXPECT_EQ(actual, expected.str());
  EXPECT_EQ(Report(true), actual);
  FaceOffResults* results = GameStatistics::GetFaceOffResults();
  EXPECT_STREQ(results->GetWinner(), "Bob");
  EXPECT_STREQ(results->GetAnswer(1, 1), "Xmas Yule");
  // A place without an answer gives an empty string; a null pointer would fail this comparison.
  EXPECT_STREQ(results->GetAnswer(1, 4), "");
}

TEST_F(StatisticsFixture, EqualTotalsAreATieAndAGameWithoutFaceOffHasNoSection) {
  JoinGame();
  // No voting round is started, so the listed answer is not taken up and round 1 reports none
  // although it has a winner with 3 points.
  for (const char* line : {"start_game 5000 0 1", "start_comp_round 60000 30000 1 AB x",
                           "list_item answer 0 ip5 \"ignored without a mode\"", "start_scores 9000 ip5 3 x 2"}) {
    Bot(line);
    ASSERT_EQ(Step(2), 0);
  }
  ASSERT_EQ(Step(4), 0);
  std::string report = Report(true);
  SCOPED_TRACE(report);
  EXPECT_EQ(report.find("Face-Off"), std::string::npos);
  EXPECT_NE(report.find(" 1  none"), std::string::npos);
  // The summary arrives afterwards and adds the face-off to the same game. Both players have the
  // same numbers, so neither may be named as winner.
  for (const char* line : {"start_faceoff_summary 1 XY x", "start_list faceoff_summary 2",
                           "list_item faceoff_summary 0 ip5 \"\" 3 3", "list_item faceoff_summary 1 ip6 \"\" 3 3",
                           "end_list faceoff_summary"}) {
    Bot(line);
    ASSERT_EQ(Step(2), 0);
  }
  ASSERT_EQ(Step(4), 0);
  EXPECT_NE(Report(true).find("(winner = <tie>)"), std::string::npos);
}

TEST_F(StatisticsFixture, AVeryLongWinningAnswerIsCutToTheReportLine) {
  JoinGame();
  // Each fits its IRC line; together they overflow a report line.
  std::string answer(300, 'w');
  std::string name = "Bo" + std::string(298, 'b');
  // The elements are spelled out as std::string because the loop takes its list type from them,
  // and a mix of literals and strings would not compile.
  for (std::string line : {std::string("start_list player 1"), "list_item player 0 ip5 0 \"" + name + "\"",
                           std::string("end_list player"), std::string("start_game 5000 0 1"),
                           std::string("start_comp_round 60000 30000 1 W \"Long Long Category Name\""),
                           std::string("start_voting_round 30000 20000 1"),
                           "list_item answer 0 ip5 \"" + answer + "\"", std::string("start_scores 9000 ip5 3 x 2")}) {
    Bot(line);
    ASSERT_EQ(Step(2), 0);
  }
  ASSERT_EQ(Step(4), 0);
  GameStatistics::Report lines;
  stats->WriteReport(lines);
  ASSERT_GE(lines.size(), 3u);
  // Two lines come before the rounds, so the third is round 1. The 300-character name and the
  // 300-character answer fill it exactly to the limit, and as it still begins with the round and
  // the name, the cut falls at the end.
  auto winnerLine = std::next(lines.begin(), 2);
  EXPECT_EQ(winnerLine->size(), GameStatistics::kMaxReportLine);
  EXPECT_EQ(winnerLine->compare(0, 6, " 1  Bo"), 0);
}

}  // namespace
