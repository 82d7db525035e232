// The score board over its art (picture 11000, centred like the chat box):
// the order of the players, single score updates, score changes during the
// results, the database's changes held back meanwhile, one ET_Started and
// one ET_Stopped, the fields enlarged once in a large window, and its look.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "WidgetFixture.h"
#include "duvo/core/EventArgs.h"
#include "duvo/gfx/StyledTextFields.h"
#include "game/net/PlayerDBService.h"
#include "game/net/PlayerRecord.h"
#include "game/screens/room/ScoreBoard.h"
#include "game/screens/widgets/ScrollingListBox.h"

namespace {

class Board : public widgettest::WidgetTest {
 protected:
  explicit Board(int width = 640, int height = 480) : WidgetTest(width, height) {}
  void SetUp() override {
    WidgetTest::SetUp();
    db = std::make_unique<PlayerDBService>(&root, true);
  }
  void TearDown() override {
    board.reset();
    db.reset();
    PlayerDBService::Clear();
    WidgetTest::TearDown();
  }
  void Make() {
    board = std::make_unique<ScoreBoard>(parent.get());
    board->Setup("me", 100);
  }
  void Show() {
    parent->SendEventCode(board.get(), ET_Start);
    ASSERT_TRUE(UntilEvent(ET_Started));
    Step(3);
  }
  void Player(const char* nick, int32_t score, int32_t second, const char* name) {
    PlayerDBService::AddPlayer(nick, score, name);
    PlayerDBService::SetScore(nick, score, second);
  }
  std::vector<std::string> Column(int column) {
    std::vector<std::string> out;
    ScrollingListBox* list = board->List();
    for (int r = 0; r < list->GetRowCount(); ++r) out.push_back(list->GetCell(r, column));
    return out;
  }
  std::unique_ptr<PlayerDBService> db;
  std::unique_ptr<ScoreBoard> board;
};

TEST_F(Board, TheBestComeFirstAndEqualScoresByTheLowerSecondNumber) {
  Player("a", 10, 1, "Ann");
  Player("b", 30, 5, "Bea");
  Player("me", 30, 2, "Me\330Too");
  Make();
  EXPECT_EQ(board->SortPlayers("me"), 0);
  EXPECT_EQ(board->FindPlayer("b"), 1);
  EXPECT_EQ(board->FindPlayer("B"), -1) << "nicknames compared exactly";
  Show();
  PlayerDBService::NotifyChanged();
  parent->PostEventCode(board.get(), ET_PlayersChanged);
  Step(3);
  EXPECT_EQ(Column(0), (std::vector<std::string>{"Me\"Too", "Bea", "Ann"}));
  EXPECT_EQ(Column(1), (std::vector<std::string>{"30", "30", "10"}));
  EXPECT_EQ(board->List()->GetCellColour(0), ScoreBoard::kOwnColour);
  EXPECT_NE(board->List()->GetCellColour(2), ScoreBoard::kOwnColour);
  ExpectGolden("score-board", xRect(430, 34, 640, 326));
}

// The own nickname can change after the board is made (the room's server
// had the first choice in use): the own row, green, is the nickname the
// player has now; the other player's row has the default colour.
TEST_F(Board, TheOwnRowFollowsTheNicknameThePlayerHasNow) {
  Player("ip1", 10, 1, "Ann");
  Player("ip1_2", 0, 2, "Bea");
  std::string own = "ip1";
  board = std::make_unique<ScoreBoard>(parent.get());
  board->Setup([&own] { return own.c_str(); }, 100);
  own = "ip1_2";
  Show();
  PlayerDBService::NotifyChanged();
  parent->PostEventCode(board.get(), ET_PlayersChanged);
  Step(3);
  EXPECT_EQ(Column(0), (std::vector<std::string>{"Ann", "Bea"}));
  EXPECT_NE(board->List()->GetCellColour(0), ScoreBoard::kOwnColour);
  EXPECT_EQ(board->List()->GetCellColour(2), ScoreBoard::kOwnColour);  // row 1's name
}

// The room's player list comes when the player enters, before the board is
// first shown: the board lists it when it comes up, with no change told.
TEST_F(Board, PlayersKnownBeforeTheBoardComesUpAreListed) {
  Player("a", 10, 1, "Ann");
  Player("me", 20, 2, "Me");
  Make();
  Show();
  Step(3);
  EXPECT_EQ(Column(0), (std::vector<std::string>{"Me", "Ann"}));
}

TEST_F(Board, ASingleScoreIsSetInPlaceOrAddedAtTheEnd) {
  Player("a", 10, 1, "Ann");
  Make();
  Show();
  parent->PostEventCode(board.get(), ET_PlayersChanged);
  Step(3);
  Msg set = EventArgs::MakeScoreSet("Zed", 99);
  parent->SendEvent(board.get(), set);
  Msg again = EventArgs::MakeScoreSet("Ann", 12);
  parent->SendEvent(board.get(), again);
  EXPECT_EQ(Column(0), (std::vector<std::string>{"Ann", "Zed"})) << "added at the end, not sorted";
  EXPECT_EQ(Column(1), (std::vector<std::string>{"12", "99"}));
}

TEST_F(Board, ScoreChangesShowTheOldScoreAndHoldTheDatabaseBack) {
  Player("a", 10, 1, "Ann");
  Player("me", 25, 1, "Me");
  Make();
  Show();
  parent->PostEventCode(board.get(), ET_PlayersChanged);
  Step(3);
  Msg on = EventArgs::MakeInt(ET_ShowScoreChanges, 1);
  parent->SendEvent(board.get(), on);
  Msg gain = EventArgs::MakeScoreGain("me", 5);
  parent->SendEvent(board.get(), gain);
  EXPECT_EQ(Column(1)[0], "20");
  EXPECT_EQ(board->List()->GetCellColour(1), ScoreBoard::kOwnColour);
  for (auto [nick, value] : {std::pair{"nobody", 1}, {"a", 10}, {"a", 12}}) {
    Msg none = EventArgs::MakeScoreGain(nick, value);
    parent->SendEvent(board.get(), none);
  }
  EXPECT_EQ(Column(1)[1], "10") << "not in the room, or nothing above 0 left: no change";
  PlayerDBService::SetScore("a", 40, 1);
  parent->PostEventCode(board.get(), ET_PlayersChanged);
  Step(3);
  EXPECT_EQ(Column(0)[0], "Me") << "held back while the changes are shown";
  Msg off = EventArgs::MakeInt(ET_ShowScoreChanges, 0);
  parent->SendEvent(board.get(), off);
  Step(2);
  EXPECT_EQ(Column(0), (std::vector<std::string>{"Ann", "Me"}));
}

TEST_F(Board, ComingAndGoingIsToldOnce) {
  Make();
  Show();
  EXPECT_EQ(parent->Count(ET_Started), 1);
  parent->SendEventCode(board.get(), ET_Stop);
  ASSERT_TRUE(UntilEvent(ET_Stopped));
  Step(10);
  EXPECT_EQ(parent->Count(ET_Stopped), 1);
  EXPECT_EQ(board->GetActive(), 0);
}

class LargeBoard : public Board {
 protected:
  LargeBoard() : Board(1024, 768) {}
};

TEST_F(LargeBoard, TheFieldsAreEnlargedOnceEvenWhenTheBoardIsBuiltAgain) {
  StyledTextFields* fields = GetStyledTextFields();
  const int16_t size = fields->GetSize(ScoreBoard::kFirstField);
  Make();
  EXPECT_EQ(fields->GetSize(ScoreBoard::kFirstField), size + 2);
  board->Setup("me", 100);
  EXPECT_EQ(fields->GetSize(ScoreBoard::kFirstField), size + 2);
  board.reset();
  Make();  // the game room's rebuild after a lost server
  EXPECT_EQ(fields->GetSize(ScoreBoard::kFirstField), size + 2);
}

}  // namespace
