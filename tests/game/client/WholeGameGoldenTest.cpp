// The whole game, state after state, on a stepped clock (SteppedGame.h):
// the start-up downloads from nginx, the room chooser logging on to the
// scripted lobby, the player choosing a room with the keys, the
// instructions, the game room's countdown, a composition round before and
// after its answer, the voting round voted in, its results with the scores,
// the categories, and the face-off the player plays in: the pause, the
// announcement, the player's rules, a face-off round answered, its voting
// with a click on a vote button, the final results with the face-off's
// summary, and the control panel over them. The states are compared with
// their golden images (tests/game/client/golden/game-*.png) and the bot's
// transcript is checked.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "SteppedGame.h"
#include "duvo/gfx/StyledTextFields.h"
#include "game/client/GameClient.h"
#include "game/screens/faceoff/FaceOffInstructionsScreen.h"
#include "game/screens/faceoff/FaceOffIntroScreen.h"
#include "game/screens/faceoff/FaceOffRoundScreen.h"
#include "game/screens/faceoff/FaceOffSummaryScreen.h"
#include "game/screens/faceoff/FaceOffWaitScreen.h"
#include "game/screens/presentation/PictureLayer.h"
#include "game/screens/room/ChatBox.h"
#include "game/screens/room/ControlPanel.h"
#include "game/screens/room/GameRoomScreen.h"
#include "game/screens/rounds/CategoryScreen.h"
#include "game/screens/rounds/CompositionScreen.h"
#include "game/screens/rounds/CountdownScreen.h"
#include "game/screens/rounds/VotingRound.h"
#include "game/screens/rounds/VotingUI.h"
#include "game/screens/widgets/ButtonControl.h"
#include "plat/keys.h"

namespace {

using Lines = std::vector<std::string>;

// A layout: the shell window's size and the prefix of its golden files.
struct Layout {
  int width, height;
  const char* prefix;
};

class WholeGame : public ::testing::TestWithParam<Layout> {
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
  // The window against its golden image, and the texts drawn in it (where,
  // in which colour, what) against their golden list, which the art's
  // legibility checks read beside the image.
  void ExpectGolden(const std::string& state) {
    const std::string name = GetParam().prefix + state.substr(5);  // "game-..." in this layout
    const std::vector<std::string> texts = game.RedrawAndListTexts();
    std::string message;
    EXPECT_EQ(game.CompareWithGolden(name, &message), 0) << message;
    EXPECT_TRUE(game.TextsMatchGolden(name, texts, &message)) << message;
  }
  // Steps until `done`, then `settle` steps more, and compares the window
  // with golden image `name`.
  void ExpectState(const std::string& name, const std::function<bool()>& done, int settle) {
    ASSERT_TRUE(game.StepUntil(done)) << name << ": raised " << game.Raised();
    game.Step(settle);
    ExpectGolden(name);
  }
  bool Sent(const std::string& text) { return !game.SentWith(text).empty(); }
  // What text field `field` of the screens shows.
  std::string Text(int16_t field) { return GetStyledTextFields()->GetText(field, nullptr, 0); }

  SteppedGame game{std::string("whole-") + GetParam().prefix, "Alice", GetParam().width, GetParam().height};
};

TEST_P(WholeGame, EveryStateOfAGameMatchesItsGoldenImage) {
  // As many rooms as the list shows rows: the room to play in, then a full
  // list below it.
  std::vector<std::string> rooms = {"\"Test Room\" \"\" 127.0.0.1 6667 \"\" room \"\" zbot 1 \"RUNNING\" 5 30 0"};
  for (int i = 1; i < 15; ++i)
    rooms.push_back("\"Upstairs Room " + std::to_string(i) + "\" \"\" 127.0.0.1 6667 \"\" upstairs" + std::to_string(i) +
                    " \"\" zbot 1 \"WAITING\" 1 " + std::to_string(50 + i) + " 0");
  game.SetLobbyRooms(rooms);
  game.SetRoomPlayers({"bob 5 \"Bob\"", "carol 3 \"Carol\""});
  ASSERT_TRUE(game.EnterFirstRoom([&](const std::string& state) { ExpectGolden("game-" + state); }))
      << "raised " << game.Raised();
  EXPECT_TRUE(Sent("JOIN #room"));

  const std::string own = game.OwnNick();
  game.Bot("start_game 12000 0 2");
  ExpectState("game-countdown", [&] { return Showing<CountdownScreen>(); }, 45);

  game.Bot("start_comp_round 30000 15000 1 BRW \"General\"");
  ASSERT_TRUE(game.StepUntil([&] { return Message<CompositionScreen>() == "Type your answer and press Enter"; }));
  // The round before the player answers: what stands beside the title then.
  ExpectGolden("game-composition-waiting");
  game.Type("Big red wagon");
  game.Step(20);
  game.Key(plat::VK_RETURN);
  ASSERT_TRUE(game.StepUntil([&] { return Sent("response answer"); }));
  // The bot counts the answers in: the count comes up below the tiles.
  game.Bot("answer_received 2");
  ExpectState("game-composition", [] { return true; }, 60);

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
  game.Bot("start_scores 8000 " + own + " 3 ip0 0");  // no second place: no other answer got a vote
  game.Bot("start_list score 3");
  game.Bot("list_item score 0 " + own + " 5 0");
  game.Bot("list_item score 1 bob 5 0");
  game.Bot("list_item score 2 carol 3 0");
  game.Bot("end_list score");
  ExpectState("game-results", [] { return true; }, 180);

  game.Bot("start_categories 15000 7500 2 " + own);
  game.Bot("start_list category 4");
  game.Bot("list_item category 0 \"General\"");
  game.Bot("list_item category 1 \"Sports\"");
  game.Bot("list_item category 2 \"Movies\"");
  game.Bot("list_item category 3 \"Food\"");
  game.Bot("end_list category");
  ExpectState("game-category", [&] { return Showing<CategoryScreen>(); }, 90);

  // The face-off between the two best, the player and Bob, as the room's bot
  // plays it: the pause, the announcement, the player's rules, a round.
  game.Bot("start_faceoff_wait 8000 \"Alice\" \"Bob\" \"Face-off\"");
  ASSERT_TRUE(game.StepUntil([&] { return Text(30) == "Face-off" && Showing<FaceOffWaitScreen>(); }));
  EXPECT_EQ(Text(28), "Alice");
  EXPECT_EQ(Text(29), "Bob");
  game.Bot("start_faceoff faceoff_player 8000 100 " + own + " bob");
  // The names come with the host's words, the second after the first.
  ExpectState("game-faceoff-intro", [&] { return Showing<FaceOffIntroScreen>() && Text(20) == "Bob"; }, 30);
  EXPECT_EQ(Text(17), "It's Time For");
  EXPECT_EQ(Text(18), "Face-Off");
  EXPECT_EQ(Text(19), "Alice");
  game.Bot("start_rules faceoff_player 8000");
  // The rules card at rest, its rules written under the title.
  ExpectState("game-faceoff-rules",
              [&] { return Showing<FaceOffInstructionsScreen>() && Text(14) == "Face-off Player Rules"; }, 30);

  game.Bot("start_faceoff_comp_round 20000 10000 1 BBW");
  ASSERT_TRUE(game.StepUntil([&] {
    return Room()->GetState() == GameRoomScreen::kFaceOffComposition &&
           Message<CompositionScreen>() == "Type your answer and press Enter";
  }));
  game.Type("Big bad wolf");
  game.Step(20);
  game.Key(plat::VK_RETURN);
  ASSERT_TRUE(game.StepUntil([&] { return game.SentWith("response answer").size() == 2; }));
  game.Bot("answer_received 2");

  game.Bot("start_faceoff_voting_round 20000 10000 1 BBW");
  game.Bot("start_list answer 2");
  game.Bot("list_item answer 0 " + own + " \"Big bad wolf\"");
  game.Bot("list_item answer 1 bob \"Brave bold warrior\"");
  game.Bot("end_list answer");
  FaceOffRoundScreen* faceOff = nullptr;
  ASSERT_TRUE(game.StepUntil([&] {
    faceOff = Screen<FaceOffRoundScreen>();
    return faceOff && faceOff->IsVotingOpen();
  }));
  // A click on the button under Bob's answer, wherever it was placed.
  const int bobsPlace = std::string(faceOff->InPlace(0).nick.c_str()) == "bob" ? 0 : 1;
  EXPECT_EQ(Text(bobsPlace ? 176 : 172), "Brave bold warrior");
  EXPECT_EQ(Text(bobsPlace ? 172 : 176), "Big bad wolf");
  EXPECT_EQ(Text(168), "Choose your favorite");
  const xRect button = faceOff->Layer()->GetFrameRect(static_cast<int16_t>(bobsPlace ? 224 : 222));
  // The pictures are placed in the 640 x 480 game area, centred in a larger window.
  const int dx = (GetParam().width - 640) / 2, dy = (GetParam().height - 480) / 2;
  game.Click(dx + (button.left + button.right) / 2, dy + (button.top + button.bottom) / 2);
  ExpectState("game-faceoff-voting", [&] { return game.SentWith("response vote").size() == 2; }, 30);

  game.Bot("start_face_scores 6000 \"Face-off round 1\"");
  game.Bot("start_list vote_count 2");
  game.Bot("list_item vote_count 0 " + own + " 1 0 0");
  game.Bot("list_item vote_count 1 bob 1 0 0");
  game.Bot("end_list vote_count");
  game.Bot("start_list faceoff_score 2");
  game.Bot("list_item faceoff_score 0 " + own + " 1");
  game.Bot("list_item faceoff_score 1 bob 1");
  game.Bot("end_list faceoff_score");
  ASSERT_TRUE(game.StepUntil([&] { return faceOff->GetState() == FaceOffRoundScreen::kIdle; }, 900))
      << "results state " << faceOff->GetState();

  // The bot's summary of the three rounds, then the final results. The
  // five-letter round's answers are long words, Bob's the robot players'
  // longest: both read whole.
  const char* summary[3][2] = {
      {"\"Big bad wolf\" 1 1", "\"Brave bold warrior\" 1 1"},
      {"\"Tiny little cats\" 2 3", "\"Three lost cows\" 0 1"},
      {"\"Awesome Tigers Make Velvet Wishes\" 1 4",
       "\"Accidentally Tap-dancing Moustached Vegetables Wonderful\" 2 3"}};
  const char* acronyms[3] = {"BBW", "TLC", "ATMVW"};
  for (int r = 0; r < 3; ++r) {
    game.Bot("start_faceoff_summary " + std::to_string(r + 1) + " " + acronyms[r] + " \"summary\"");
    game.Bot("start_list faceoff_summary 2");
    game.Bot("list_item faceoff_summary 0 " + own + " " + summary[r][0]);
    game.Bot("list_item faceoff_summary 1 bob " + std::string(summary[r][1]));
    game.Bot("end_list faceoff_summary");
  }
  game.Bot("start_final_scores 8000 \"Alice\"");
  game.Bot("start_list score 3");
  game.Bot("list_item score 0 " + own + " 15 0");
  game.Bot("list_item score 1 bob 5 0");
  game.Bot("list_item score 2 carol 3 0");
  game.Bot("end_list score");
  ExpectState("game-final-results", [&] {
    return Room()->GetState() == GameRoomScreen::kFinalResults && Showing<FaceOffSummaryScreen>() &&
           Text(241) == "Face-Off Results";
  }, 150);
  // The summary's rows stand under the chat's history in this art: what
  // they say is read from their fields.
  EXPECT_EQ(Text(246), "Alice");
  EXPECT_EQ(Text(247), "Bob");
  EXPECT_EQ(Text(244), "4");
  EXPECT_EQ(Text(245), "3");
  EXPECT_EQ(Text(248), "BBW");
  EXPECT_EQ(Text(257), "Big bad wolf");
  EXPECT_EQ(Text(262), "Accidentally Tap-dancing Moustached Vegetables Wonderful");
  EXPECT_EQ(Screen<FaceOffSummaryScreen>()->GetWinnerSide(), FaceOffSummaryScreen::kFirstPlayer);
  EXPECT_EQ(game.Raised(), 0);

  // The chat box's Controls button brings the control panel up over the
  // final results. The chat box's layer spans a 1024 x 768 area centred on
  // the window.
  const xRect controls = Room()->GetChatBox()->Controls()->GetHitRect();
  game.Click((GetParam().width - 1024) / 2 + (controls.left + controls.right) / 2,
             (GetParam().height - 768) / 2 + (controls.top + controls.bottom) / 2);
  ExpectState("game-control-panel", [] { return IsControlPanelShown(); }, 60);

  // What the game told the bot, in order: the lobby's logon, the room
  // taken (the lobby left first), its logon, the start of play, the
  // answer with its time in the round and the round's number, the vote;
  // then the face-off's answer and the vote of its button.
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
                          "PRIVMSG zbot :response vote bob 1",
                          "PRIVMSG zbot :response answer <n> " + own + " 1 \"Big bad wolf\"",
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

INSTANTIATE_TEST_SUITE_P(Layouts, WholeGame,
                         ::testing::Values(Layout{640, 480, "game-"}, Layout{800, 600, "game-800-"},
                                           Layout{1024, 768, "game-1024-"}),
                         [](const ::testing::TestParamInfo<Layout>& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
