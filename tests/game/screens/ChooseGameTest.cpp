// The room chooser against a scripted lobby bot: the lobby logon, the rows
// of the room list, picking and taking rooms, the bounded list, the closing
// order, a child's options, finding a friend, and its pages as the player
// sees them.
#include "ChooseGameFixture.h"

#include <algorithm>

#include "duvo/gfx/StyledTextFields.h"
#include "game/screens/presentation/PictureLayer.h"
#include "game/screens/widgets/ButtonControl.h"

namespace widgettest {
namespace {

bool hasLine(const std::vector<std::string>& lines, const std::string& text) {
  return std::find(lines.begin(), lines.end(), text) != lines.end();
}

TEST_F(ChooserTest, LogsOnToTheLobbyOfTheFirstGameListServer) {
  Open();
  const std::vector<std::string> lines = Sent();
  EXPECT_TRUE(hasLine(lines, "JOIN #lobby"));
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.rfind("PRIVMSG zbot :logon \"Tester\"", 0) == 0; }));
  EXPECT_EQ(Socket()->openedPort, 6667);
  EXPECT_EQ(chooser->GetPage(), ChooseGameScreen::kOptions);
}

// Rows as the Part's rules make them, worked out by hand: players above 13
// read "Full", "DEAD", players above 14 and high scores above 99 read
// "Unavailable", "Wait for players" reads as nothing; full and unavailable
// rows are marked; only rooms of the kind are listed, sorted by name.
TEST_F(ChooserTest, TheListShowsTheRoomsOfTheKindWithTheirState) {
  Open();
  List({{"Zebra", 1, "RUNNING", 4, 12},
        {"apple", 1, "Wait for players", 2, 0},
        {"Full One", 1, "RUNNING", 14, 30},
        {"Closed", 1, "DEAD", 0, 0},
        {"Odd Score", 1, "RUNNING", 5, 120},
        {"Crowd", 1, "RUNNING", 15, 3},
        {"Spicy", 0, "RUNNING", 6, 9}});
  Keys("L");
  EXPECT_EQ(chooser->GetMode(), ChooseGameScreen::kLetMeChoose);
  Enter();
  ASSERT_EQ(chooser->GetPage(), ChooseGameScreen::kRoomList);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"apple|2|  ", "Closed|0|  Unavailable|marked",
                                              "Crowd|Full|  Unavailable|marked", "Full One|Full|  RUNNING|marked",
                                              "Odd Score|5|  Unavailable|marked", "Zebra|4|  RUNNING"}));
  Keys("A");
  EXPECT_EQ(chooser->GetKind(), ChooseGameScreen::kAdult);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Spicy|6|  RUNNING"}));
}

// A repeated list item with the same players, high score and mode (in any
// case) is dropped without redrawing the list; a changed one replaces its row.
TEST_F(ChooserTest, ARepeatedRoomChangesTheListOnlyWhenItChanged) {
  Open();
  List({{"Alpha", 1, "RUNNING", 3, 10}, {"Beta", 1, "RUNNING", 4, 10}});
  Keys("L");
  Enter();
  ASSERT_EQ(chooser->RowCount(), 2);
  chooser->List()->SetCell(0, 0, "untouched");
  Bot(Item(0, {"Alpha", 1, "running", 3, 10}));
  Settle(4);
  EXPECT_STREQ(chooser->List()->GetCell(0, 0), "untouched");
  Bot(Item(0, {"Alpha", 1, "RUNNING", 7, 10}));
  Settle(4);
  EXPECT_EQ(Rows()[0], "Alpha|7|  RUNNING");
}

// More rooms than the list box holds (15 shown + 200 more): the rows stop at
// the list's end, every row stays with its own room, and taking the last row
// takes the room written in it.
TEST_F(ChooserTest, ALongLobbyKeepsEveryRowWithItsRoom) {
  Open();
  std::vector<LobbyRoom> rooms;
  for (int i = 0; i < 230; ++i) {
    char name[24];  // wide enough for any int, as the compiler checks
    std::snprintf(name, sizeof name, "Room %03d", i);
    rooms.push_back({name, 1, "RUNNING", 3, 10, 0, std::string("r") + std::to_string(i)});
  }
  List(rooms);
  Keys("L");
  Enter();
  const int32_t capacity = chooser->List()->GetCapacity();
  ASSERT_EQ(capacity, 215);
  ASSERT_EQ(chooser->RowCount(), capacity);
  for (int32_t row = 0; row < chooser->RowCount(); ++row)
    ASSERT_STREQ(chooser->RoomOfRow(row)->roomName, chooser->List()->GetCell(row, 0)) << row;
  Key(plat::VK_END);
  Settle(3);
  const std::string shown = chooser->List()->GetCell(chooser->List()->GetSelection(), 0);
  Enter();
  ASSERT_TRUE(chooser->IsRoomTaken());
  EXPECT_EQ(ChosenRoomRecord().roomName, shown);
  EXPECT_EQ(std::string(ChosenRoomRecord().channelName), "r" + std::to_string(std::atoi(shown.c_str() + 5)));
}

// While the list is still arriving only rooms rated 1000 or more are picked
// for the player (the kind's choice asks): one player (rating 230) is not
// enough, two (1220) are; the list's end asks leniently.
TEST_F(ChooserTest, AnIncompleteListOffersOnlyWellFilledRooms) {
  Open();
  List({{"Lonely", 1, "RUNNING", 1, 3}}, false);
  Keys("K");
  EXPECT_FALSE(chooser->IsContinueShown());
  Bot("end_list bot");
  Settle(4);
  EXPECT_TRUE(chooser->IsContinueShown());
}

TEST_F(ChooserTest, AWellFilledRoomIsOfferedBeforeTheListEnds) {
  Open();
  List({{"Pair", 1, "RUNNING", 2, 3}}, false);
  Keys("K");
  EXPECT_TRUE(chooser->IsContinueShown());
}

// Ratings from the Part's tables, for the rows whose chance is 100 and for
// a row below 100 asked strictly (chance 0: only the high score counts).
TEST(ChooseGameRating, RatingsFollowThePlayersAndHighScoreTables) {
  struct Case {
    int players, score;
    bool lenient;
    int expected;
  } cases[] = {
      {14, 0, true, -10000 + 220}, {10, 3, true, 1400 + 220}, {9, 7, true, 1300 + 210}, {6, 12, true, 1200 + 120},
      {3, 16, true, 1100 + 110},   {2, 21, true, 1000},       {1, 99, true, 10},        {0, 6, true, 210},
      {13, 0, false, 220},         {12, 6, false, 210},       {1, 100, true, 10},       {-1, 0, true, 0},
      {15, 0, true, 0},            {5, -1, true, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChooseGameScreen::RateRoom(c.players, c.score, c.lenient), c.expected) << c.players << " " << c.score;
}

// Taking a room logs off the lobby; the chooser closes only once its closing
// animation has ended and the lobby was left, stands by after 3000 ms, and
// then tells ET_Stopped before ET_RoomChosen with the room.
TEST_F(ChooserTest, TheChooserClosesAfterTheLobbyIsLeftStoppedBeforeTheRoom) {
  Open();
  List({{"Busy", 1, "RUNNING", 6, 4, 0, "busy"}, {"Full", 1, "RUNNING", 14, 4, 0, "full"}});
  ASSERT_TRUE(chooser->IsContinueShown());
  Sent();
  Enter();
  ASSERT_TRUE(chooser->IsRoomTaken());
  Settle(10);
  const std::vector<std::string> lines = Sent();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.rfind("PRIVMSG zbot :logoff ", 0) == 0; }));
  EXPECT_TRUE(hasLine(lines, "PART #lobby"));
  Settle(100);  // the closing animation is long over, the lobby not yet left
  EXPECT_EQ(parent->Count(ET_Stopped), 0);
  EXPECT_EQ(parent->Count(ET_RoomChosen), 0);
  EXPECT_TRUE(chooser->Layer()->IsCelShown(1));  // "Please Stand By..."
  Socket()->Deliver(":" + Own() + "!u@h PART #lobby\r\n");
  Settle(6);
  EXPECT_EQ(parent->Codes({ET_Stopped, ET_RoomChosen}), (std::vector<int32_t>{ET_Stopped, ET_RoomChosen}));
  GameRoomRecord room;
  ASSERT_NE(parent->Last(ET_RoomChosen), nullptr);
  EventArgs::CopyRecord(*parent->Last(ET_RoomChosen), &room, sizeof room);
  EXPECT_STREQ(room.roomName, "Busy");
  EXPECT_STREQ(room.channelName, "busy");
  EXPECT_EQ(services.GetJoinMode(), 1);
}

TEST_F(ChooserTest, WithNoRoomToPickThePlayerIsToldAllRoomsAreFull) {
  Open();
  List({{"Full", 1, "RUNNING", 14, 4}, {"Closed", 1, "DEAD", 2, 0}});
  EXPECT_EQ(Captions(), (std::vector<std::string>{"All Game Rooms Full"}));
  EXPECT_FALSE(chooser->IsContinueShown());
}

class ChildChooserTest : public ChooserTest {
 protected:
  ChildChooserTest() { adult = 0; }
};

TEST_F(ChildChooserTest, AChildHasNoAdultLanguageButtonAndAChangesNothing) {
  Open();
  EXPECT_EQ(chooser->RadioButton(ChooseGameScreen::kRadioAdult), nullptr);
  List({{"Clean", 1, "RUNNING", 4, 4}, {"Rough", 0, "RUNNING", 4, 4}});
  Keys("A");
  EXPECT_EQ(chooser->GetKind(), ChooseGameScreen::kClean);
}

// The options panel above the friend's name entry: the status line and the
// found room's information.
const xRect kFoundRoomArea{20, 100, 620, 272};

// Finding a friend: the name goes to the bot; a friend in a room with space
// can be joined, one in a full room is only shown, an unknown one is told.
TEST_F(ChooserTest, AFriendFoundInARoomWithSpaceCanBeJoined) {
  Open();
  List({{"Busy", 1, "RUNNING", 6, 4}});
  Keys("F");
  Enter();
  ASSERT_EQ(chooser->GetPage(), ChooseGameScreen::kFindFriend);
  Settle(30);
  Sent();
  Keys("Bob");
  Enter();
  Settle(4);
  EXPECT_TRUE(hasLine(Sent(), "PRIVMSG zbot :command find_player \"Bob\""));
  EXPECT_STREQ(chooser->StatusText(), "Searching...");
  Bot("player_not_found \"Bob\"");
  Settle(4);
  EXPECT_STREQ(chooser->StatusText(), "Could not find player with username Bob.");
  // Drawn, too: the options panel above the name entry shows the answer.
  ExpectGolden("chooser-friend-not-found", kFoundRoomArea);
  Bot("player_found \"Bob\" \"Packed\" \"\" 127.0.0.1 6667 \"\" packed \"\" zbot 1 RUNNING 14 3 0");
  Settle(4);
  EXPECT_FALSE(chooser->IsGoToShown());
  Bot("player_found \"Bob\" \"Cosy\" \"\" 127.0.0.1 6667 \"\" cosy \"\" zbot 1 RUNNING 5 3 0");
  Settle(4);
  ASSERT_TRUE(chooser->IsGoToShown());
  EXPECT_STREQ(chooser->GoToButton()->GetLabel(), "Go to Cosy \xBB");
  Settle(4);
  ExpectGolden("chooser-friend-found", kFoundRoomArea);
  Enter();
  ASSERT_TRUE(chooser->IsRoomTaken());
  EXPECT_STREQ(ChosenRoomRecord().channelName, "cosy");
  EXPECT_EQ(services.GetJoinMode(), 3);
}

// A new search takes the last one's room away: "not found" never stands
// over the room of a friend found before.
TEST_F(ChooserTest, ANewSearchClearsTheRoomFoundBefore) {
  Open();
  Keys("F");
  Enter();
  ASSERT_EQ(chooser->GetPage(), ChooseGameScreen::kFindFriend);
  Settle(30);
  Keys("Bob");
  Enter();
  Bot("player_found \"Bob\" \"Cosy\" \"\" 127.0.0.1 6667 \"\" cosy \"\" zbot 1 RUNNING 5 3 0");
  Settle(4);
  ASSERT_STREQ(GetStyledTextFields()->GetText(113, nullptr, 0), "Cosy");
  Keys("by");
  Enter();
  Bot("player_not_found \"Bobby\"");
  Settle(4);
  EXPECT_STREQ(chooser->StatusText(), "Could not find player with username Bobby.");
  for (int16_t field = 113; field <= 117; ++field)
    EXPECT_STREQ(GetStyledTextFields()->GetText(field, nullptr, 0), "") << "field " << field;
}

// The options page and the room list page as the player sees them.
TEST_F(ChooserTest, ThePagesLookAsTheyDid) {
  Open();
  List({{"Alpha", 1, "RUNNING", 3, 10}, {"Beta", 1, "Wait for players", 1, 0}, {"Gamma", 1, "DEAD", 0, 0},
        {"Delta", 1, "RUNNING", 14, 50, 1}});
  Settle(60);
  ExpectGolden("chooser-options", xRect{0, 0, 640, 480});
  Keys("L");
  Enter();
  Settle(60);
  ExpectGolden("chooser-room-list", xRect{0, 0, 640, 480});
}

}  // namespace
}  // namespace widgettest
