// The game room itself against the testbed's room bot on a real InspIRCd,
// with the bot's house player in the room so that the game ends in a
// face-off: the room follows the bot's phases through a whole game, showing
// the screen of each state once the one before it has gone, with the score
// board and the chat up from the first round; typed votes and category
// choices out of their rounds are answered in the chat; the face-off is
// seen whole (the pause, the rules, three rounds with our answer typed in,
// their votes counted and points moved, the results with the winner) and a
// stop while the results are up takes them away and ends the room; a stop
// with nothing on screen ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <vector>

#include "LiveRoomFixture.h"
#include "duvo/media/SharedConstants.h"
#include "game/screens/faceoff/FaceOffRoundScreen.h"
#include "game/screens/faceoff/FaceOffSummaryScreen.h"
#include "game/screens/faceoff/FaceOffWaitScreen.h"
#include "game/screens/presentation/PictureLayer.h"
#include "game/screens/room/GameRoomScreen.h"
#include "game/screens/rounds/CompositionScreen.h"
#include "game/screens/rounds/RoundScreenHelpers.h"
#include "game/screens/widgets/FadingTextList.h"

namespace {

class LiveGameRoom : public livetest::LiveRoom {
 protected:
  const char* FolderName() override { return "gameroom"; }
  std::vector<std::string> BotOptions() override {
    return {"--start-delay",  "300",  "--rounds",       "2",    "--comp",  "2500", "--vote",  "1500",
            "--scores",       "800",  "--category",     "1500", "--final", "800",  "--faceoff-comp", "7000",
            "--faceoff-vote", "6000", "--house-player", "Hal"};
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
  // Passes until `done`, keeping every state the room went through and
  // what the face-off showed.
  bool Follow(const std::function<bool()>& done, int ms) {
    return Until(
        [&] {
          if (states.empty() || states.back() != room->GetState()) states.push_back(room->GetState());
          WatchFaceOff();
          return done();
        },
        ms);
  }
  // Types an answer in each face-off round (as soon as the answer line
  // takes it) and notes what the face-off screens showed.
  void WatchFaceOff() {
    EventHandler* current = room->GetCurrentScreen();
    if (current && current == room->GetFaceOffWait() && current->GetActive()) sawWait = true;
    auto* composition = dynamic_cast<CompositionScreen*>(current);
    if (composition && room->GetState() == GameRoomScreen::kFaceOffComposition &&
        std::string(composition->GetMessage()) == "Type your answer and press Enter" &&
        typedRound != proxy->GetRoundNumber()) {
      typedRound = proxy->GetRoundNumber();
      std::string answer;
      for (const char* letter = proxy->GetAcronym(); *letter; ++letter)
        answer += std::string(answer.empty() ? "" : " ") + static_cast<char>(std::tolower(*letter)) + "oo";
      Say(answer);
    }
    // A screen made on demand goes when it has been hidden: the face-off
    // round screen of the round before is gone by the next composition.
    if (composition && room->GetState() == GameRoomScreen::kFaceOffComposition && proxy->GetRoundNumber() >= 2) {
      roundScreenLooked.insert(proxy->GetRoundNumber());
      if (room->GetFaceOffRound() != nullptr) roundScreenKept.insert(proxy->GetRoundNumber());
    }
    if (FaceOffRoundScreen* round = room->GetFaceOffRound()) {
      if (room->IsFaceOffRoundActive()) sawRoundActive = true;
      if (round->GetAnswersPresent() == 2) sawBothAnswers = true;
      if (round->GetState() >= FaceOffRoundScreen::kTransferDone && round->GetState() != FaceOffRoundScreen::kIdle)
        roundsCounted.insert(round->GetRoundNumber());
    }
  }
  bool Visited(int32_t state) const { return std::find(states.begin(), states.end(), state) != states.end(); }
  // The room's chat box shows this line.
  bool Chats(const std::string& text) {
    ChatCount(text);
    return shownChat.find(text) != std::string::npos;
  }
  // How many of the room's chat lines begin with `text`.
  int ChatCount(const std::string& text) {
    box.reset();  // the fixture's own box is not in use here
    FadingTextList* h = room->GetChatBox()->History();
    std::string all;
    for (int r = 0; r < h->GetCapacity(); ++r) {
      const std::string row = h->GetCell(r, 0);
      all += row.rfind("     ", 0) == 0 ? row.substr(5) : "\n" + row;
    }
    shownChat = all;
    int n = 0;
    for (size_t at = all.find("\n" + text); at != std::string::npos; at = all.find("\n" + text, at + 1)) ++n;
    return n;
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
  bool sawWait = false, sawRoundActive = false, sawBothAnswers = false;
  uint16_t typedRound = 0;
  std::set<int> roundsCounted;
  std::set<int> roundScreenLooked, roundScreenKept;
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
  EXPECT_TRUE(sawWait) << "the pause before the face-off";
  EXPECT_TRUE(sawRoundActive);
  // The results, once the last round has gone: both players, and the
  // winner lit once the host speaks.
  FaceOffSummaryScreen* summary = nullptr;
  ASSERT_TRUE(Follow([&] { return (summary = dynamic_cast<FaceOffSummaryScreen*>(room->GetCurrentScreen())); }, 20000))
      << "raised " << raised;
  EXPECT_TRUE(sawBothAnswers) << "our answer and Hal's";
  EXPECT_EQ(roundsCounted, (std::set<int>{1, 2, 3})) << "each round's votes counted and points moved";
  EXPECT_EQ(roundScreenLooked, (std::set<int>{2, 3}));
  EXPECT_TRUE(roundScreenKept.empty()) << "the face-off round screen outlived its hide";
  ASSERT_TRUE(Follow([&] { return summary->Layer()->GetCelFrame(1) >= 201 || summary->Layer()->GetCelFrame(2) >= 212; },
                     20000));
  EXPECT_EQ(std::string(FieldText(241)), "Face-Off Results");
  const std::string names = std::string(FieldText(246)) + "|" + FieldText(247);
  EXPECT_NE(names.find("Hal"), std::string::npos) << names;
  EXPECT_EQ(names.find("-Not Found-"), std::string::npos) << names;
  EXPECT_EQ(room->IsFaceOffRoundActive(), 0);

  // A stop while the results are up takes them away and ends the room.
  Msg stop(ET_Stop);
  roomParent.PostEvent(room, stop);
  EXPECT_TRUE(Until([&] { return roomParent.Count(ET_Stopped) > 0; }, 15000));
  EXPECT_EQ(summary->IsLeaving(), 1);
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

// A room whose game has not begun: the chat of the others, heard through
// the room's protocol, is shown once each, as is the player's own line.
class LiveRoomChat : public LiveGameRoom {
 protected:
  const char* FolderName() override { return "roomchat"; }
  std::vector<std::string> BotOptions() override { return {"--start-delay", "600000"}; }
};

TEST_F(LiveRoomChat, EveryLineHeardIsShownOnce) {
  ASSERT_TRUE(Until([&] { return roomParent.Count(ET_Started) > 0; })) << "the room's start chain";
  ASSERT_TRUE(EnterRoom()) << "raised " << raised;
  ASSERT_TRUE(Until([&] { return room->GetChatBox()->GetActive() != 0; })) << "the wait screen shows the chat";
  livetest::OtherPlayer bob;
  ASSERT_TRUE(bob.Join(server.Port(), "bob", "Bob"));
  ASSERT_TRUE(Until([&] { return PlayerDBService::FindByNick("bob") != nullptr; })) << "the bot's player add";

  const std::string own = master->GetOwnNick();
  bob.irc.Send("PRIVMSG #room :chat \"in the channel\"");
  bob.irc.Send("PRIVMSG " + own + " :chat \"just for you\"");
  bob.irc.Send("PRIVMSG zbot :chat \"through the bot\"");
  Say("my own line");
  // The bot's relay comes last: once it is shown, the others have come.
  ASSERT_TRUE(Until([&] { return Chats("<Zoroziz>: Bob: through the bot"); })) << shownChat;
  ASSERT_TRUE(Until([&] { return Chats("<Tester>: my own line"); })) << shownChat;
  for (const char* line : {"<Bob>: in the channel", "<Bob>: just for you", "<Zoroziz>: Bob: through the bot",
                           "<Tester>: my own line"})
    EXPECT_EQ(ChatCount(line), 1) << line << " in\n" << shownChat;
  EXPECT_EQ(raised, 0);
}

}  // namespace
