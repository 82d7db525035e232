// The whole game, state after state, on a stepped clock (SteppedGame.h):
// the start-up downloads from nginx, the room chooser logging on to the
// scripted lobby, the player choosing a room with the keys, the
// instructions, the game room's countdown, a composition round answered,
// the voting round voted in, its results with the scores, and the
// categories. Each state is compared with its golden image
// (tests/game_client/golden/game-*.png) and the bot's transcript is checked.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "SteppedGame.h"
#include "game/client/GameClient.h"
#include "game/screens/CategoryScreen.h"
#include "game/screens/CompositionScreen.h"
#include "game/screens/CountdownScreen.h"
#include "game/screens/GameRoomScreen.h"
#include "game/screens/VotingRound.h"
#include "game/screens/VotingUI.h"
#include "plat/keys.h"

namespace {

using Lines = std::vector<std::string>;

class WholeGame : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(game.Start(&error)) << error;
  }
  void TearDown() override {
    // The transcript stays beside the testbed's logs.
    std::ofstream out(game.Testbed().Folder() + "/transcript.txt");
    for (const std::string& line : game.Transcript()) out << line << "\n";
  }
  GameRoomScreen* Room() { return dynamic_cast<GameRoomScreen*>(game.Client()->GetGameRoom()); }
  // The game room's current screen when it is a `S`, else null.
  template <class S>
  S* Screen() {
    return Room() ? dynamic_cast<S*>(Room()->GetCurrentScreen()) : nullptr;
  }
  template <class S>
  bool Showing() {
    return Screen<S>() != nullptr;
  }
  // The message line of the current screen when it is a `S`.
  template <class S>
  std::string Message() {
    S* screen = Screen<S>();
    return screen && screen->GetMessage() ? screen->GetMessage() : "";
  }
  void ExpectGolden(const std::string& name) {
    std::string message;
    EXPECT_EQ(game.CompareWithGolden(name, &message), 0) << message;
  }
  // Steps until `done`, then `settle` steps more, and compares the window
  // with golden image `name`.
  void ExpectState(const std::string& name, const std::function<bool()>& done, int settle) {
    ASSERT_TRUE(game.StepUntil(done)) << name << ": raised " << game.Raised();
    game.Step(settle);
    ExpectGolden(name);
  }
  bool Sent(const std::string& text) { return !game.SentWith(text).empty(); }

  SteppedGame game{"whole-game"};
};

TEST_F(WholeGame, EveryStateOfAGameMatchesItsGoldenImage) {
  game.SetLobbyRooms({"\"Test Room\" \"\" 127.0.0.1 6667 \"\" room \"\" zbot 1 \"RUNNING\" 5 30 0",
                      "\"Upstairs Room\" \"\" 127.0.0.1 6667 \"\" upstairs \"\" zbot 1 \"WAITING\" 1 12 0"});
  game.SetRoomPlayers({"bob 5 \"Bob\"", "carol 3 \"Carol\""});
  ASSERT_TRUE(game.EnterFirstRoom([&](const std::string& state) { ExpectGolden("game-" + state); }))
      << "raised " << game.Raised();
  EXPECT_TRUE(Sent("JOIN #room"));

  const std::string own = game.OwnNick();
  game.Bot("start_game 12000 0 2");
  ExpectState("game-countdown", [&] { return Showing<CountdownScreen>(); }, 45);

  game.Bot("start_comp_round 30000 15000 1 BRW \"General\"");
  ASSERT_TRUE(game.StepUntil([&] { return Message<CompositionScreen>() == "Type your answer and press Enter"; }));
  game.Type("Big red wagon");
  game.Step(20);
  game.Key(plat::VK_RETURN);
  ExpectState("game-composition", [&] { return Sent("response answer"); }, 30);

  game.Bot("start_voting_round 20000 10000 1");
  game.Bot("start_list answer 3");
  game.Bot("list_item answer 0 bob \"Blue rolling water\"");
  game.Bot("list_item answer 1 " + own + " \"Big red wagon\"");
  game.Bot("list_item answer 2 carol \"Brave rowing women\"");
  game.Bot("end_list answer");
  ASSERT_TRUE(game.StepUntil([&] { return Message<VotingRound>() == "Choose your favorite"; }));
  game.Type("/vote " + std::to_string(Screen<VotingRound>()->Panel()->RowOf("bob") + 1));
  game.Key(plat::VK_RETURN);
  ExpectState("game-voting", [&] { return Sent("response vote"); }, 30);

  game.Bot("start_list voted_for 2");
  game.Bot("list_item voted_for 0 bob " + own);
  game.Bot("list_item voted_for 1 carol " + own);
  game.Bot("end_list voted_for");
  game.Bot("start_scores 8000 " + own + " 3 \"Big red wagon\" 2");
  game.Bot("start_list score 3");
  game.Bot("list_item score 0 " + own + " 5 0");
  game.Bot("list_item score 1 bob 5 0");
  game.Bot("list_item score 2 carol 3 0");
  game.Bot("end_list score");
  ExpectState("game-results", [] { return true; }, 180);

  game.Bot("start_categories 15000 7500 2 " + own);
  game.Bot("start_list category 3");
  game.Bot("list_item category 0 \"General\"");
  game.Bot("list_item category 1 \"Sports\"");
  game.Bot("list_item category 2 \"Movies\"");
  game.Bot("end_list category");
  ExpectState("game-category", [&] { return Showing<CategoryScreen>(); }, 90);
  EXPECT_EQ(game.Raised(), 0);

  // What the game told the bot, in order: the lobby's logon, the room
  // taken (the lobby left first), its logon, the start of play, the
  // answer with its time in the round and the round's number, the vote.
  Lines sent;
  for (const std::string& line : game.Transcript())
    if (line.rfind("<< ", 0) == 0) sent.push_back(line.substr(3));
  const Lines expected = {"NICK " + own,
                          "USER UnknownUser * * UnknownReal",
                          "JOIN #lobby",
                          "logon \"Alice\" <n> 1 0 0 1 4242 1 err W 1",
                          "PRIVMSG zbot :logoff " + own + " 0 \"I got tired\"",
                          "PART #lobby",
                          "JOIN #room",
                          "logon \"Alice\" <n> 1 0 0 1 4242 2 err W 0",
                          "PRIVMSG zbot :start_play",
                          "PRIVMSG zbot :response answer <n> " + own + " 1 \"Big red wagon\"",
                          "PRIVMSG zbot :response vote bob 1"};
  ASSERT_EQ(sent.size(), expected.size()) << ::testing::PrintToString(sent);
  for (size_t i = 0; i < sent.size(); ++i) {
    // "<n>" stands for a number the game works out (the logon's answer to
    // the challenge, the answer's time): checked by the real bot in the
    // live tests.
    const std::string& want = expected[i];
    const size_t star = want.find("<n>");
    if (star == std::string::npos) {
      EXPECT_EQ(sent[i], want);
      continue;
    }
    const std::string head = (want.rfind("logon", 0) == 0 ? "PRIVMSG zbot :" : "") + want.substr(0, star);
    const std::string tail = want.substr(star + 3);
    EXPECT_EQ(sent[i].rfind(head, 0), 0u) << sent[i];
    EXPECT_GE(sent[i].size(), head.size() + tail.size()) << sent[i];
    EXPECT_EQ(sent[i].substr(sent[i].size() - tail.size()), tail) << sent[i];
    const std::string number = sent[i].substr(head.size(), sent[i].size() - head.size() - tail.size());
    EXPECT_EQ(number.find_first_not_of("0123456789"), std::string::npos) << sent[i];
  }
}

}  // namespace
