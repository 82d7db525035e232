// The game room itself against the testbed's room bot on a real InspIRCd,
// with the bot's house player in the room so that the game ends in a
// face-off: the room follows the bot's phases through a whole game, showing
// the screen of each state once the one before it has gone, with the score
// board and the chat up from the first round; typed votes and category
// choices out of their rounds are answered in the chat; a stop with nothing
// on screen ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "LiveRoomFixture.h"
#include "game/screens/GameRoomScreen.h"
#include "duvo/media/SharedConstants.h"
#include "game/screens/FadingTextList.h"

namespace {

class LiveGameRoom : public livetest::LiveRoom {
 protected:
  const char* FolderName() override { return "gameroom"; }
  std::vector<std::string> BotOptions() override {
    return {"--start-delay",  "300",  "--rounds",       "2",    "--comp",  "2500", "--vote",  "1500",
            "--scores",       "800",  "--category",     "1500", "--final", "800",  "--faceoff-comp", "1500",
            "--faceoff-vote", "1200", "--house-player", "Hal"};
  }
  void SetUp() override {
    LiveRoom::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The game room keeps the game's statistics itself.
    delete stats;
    stats = nullptr;
    room = new GameRoomScreen(&roomParent);
    ASSERT_EQ(xGuard([&] { room->Build(crectDefaultBounds); }), 0);
    Msg start(ET_Start);
    roomParent.PostEvent(room, start);
  }
  void TearDown() override {
    delete room;
    LiveRoom::TearDown();
  }
  // Passes until `done`, keeping every state the room went through.
  bool Follow(const std::function<bool()>& done, int ms) {
    return Until(
        [&] {
          if (states.empty() || states.back() != room->GetState()) states.push_back(room->GetState());
          return done();
        },
        ms);
  }
  bool Visited(int32_t state) const { return std::find(states.begin(), states.end(), state) != states.end(); }
  // The room's chat box shows this line.
  bool Chats(const std::string& text) {
    box.reset();  // the fixture's own box is not in use here
    FadingTextList* h = room->GetChatBox()->History();
    std::string all;
    for (int r = 0; r < h->GetCapacity(); ++r) {
      const std::string row = h->GetCell(r, 0);
      all += row.rfind("     ", 0) == 0 ? row.substr(5) : "\n" + row;
    }
    shownChat = all;
    return all.find(text) != std::string::npos;
  }
  void Command(int32_t kind, const char* text) {
    Msg m(ET_ChatCommand);
    m.SetParamLong(0, kind);
    m.SetParamString(1, text);
    roomParent.PostEvent(room, m);
  }

  widgettest::Parent roomParent{&screenSide};
  GameRoomScreen* room = nullptr;
  std::vector<int32_t> states;
  std::string shownChat;
};

TEST_F(LiveGameRoom, AWholeGameWithAFaceOffRunsThroughTheRoomsStates) {
  ASSERT_TRUE(Until([&] { return roomParent.Count(ET_Started) > 0; })) << "the room's start chain";
  ASSERT_TRUE(EnterRoom()) << "raised " << raised;

  ASSERT_TRUE(Follow([&] { return room->GetState() == GameRoomScreen::kComposition; }, 20000));
  ASSERT_TRUE(Follow([&] { return room->GetCurrentScreen() && room->GetCurrentScreen()->GetActive(); }, 5000));
  EXPECT_EQ(room->ArePanelsShown(), 1);
  ASSERT_TRUE(Follow([&] { return room->GetChatBox()->GetActive() != 0; }, 5000)) << "the chat with the first round";
  // A vote typed while answers are written is refused in the chat.
  Command(1, "1");
  EXPECT_TRUE(Follow([&] { return Chats("You can't enter a vote now."); }, 3000)) << shownChat;

  ASSERT_TRUE(Follow([&] { return room->GetState() == GameRoomScreen::kVoting; }, 20000));
  Command(2, "1");
  EXPECT_TRUE(Follow([&] { return Chats("You can't choose a category now."); }, 3000)) << shownChat;

  ASSERT_TRUE(Follow([&] { return room->GetState() == GameRoomScreen::kFinalResults; }, 90000))
      << "raised " << raised;
  for (int32_t s : {GameRoomScreen::kCountdown, GameRoomScreen::kComposition, GameRoomScreen::kVoting,
                    GameRoomScreen::kCategories, GameRoomScreen::kFaceOffWait,
                    GameRoomScreen::kFaceOffComposition, GameRoomScreen::kFaceOffVoting})
    EXPECT_TRUE(Visited(s)) << "state " << s;
  // The intro gives way to the rules at once; we play the face-off against Hal.
  EXPECT_TRUE(Visited(GameRoomScreen::kFaceOffPlayerRules));
  EXPECT_EQ(raised, 0);
}

// A stop with no screen shown (the game left from the room chooser) still
// runs through the chat box, the score board and the backdrop to its end.
TEST_F(LiveGameRoom, AStopWithNoScreenShownEnds) {
  ASSERT_TRUE(Until([&] { return roomParent.Count(ET_Started) > 0; })) << "the room's start chain";
  ASSERT_EQ(room->GetCurrentScreen(), nullptr);
  Msg stop(ET_Stop);
  roomParent.PostEvent(room, stop);
  EXPECT_TRUE(Until([&] { return roomParent.Count(ET_Stopped) > 0; }, 5000));
  EXPECT_EQ(room->GetActive(), 0);
}

}  // namespace
