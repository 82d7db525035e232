// A whole game at the protocol level against InspIRCd and the testbed's room
// bot, with this test in place of the screens: lobby, room list, find_player,
// room logon with the challenge, rounds, face-off, final scores and logoff.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <filesystem>
#include <string>
#include <vector>

#include "BotIrcConnection.h"
#include "IrcServerFixture.h"
#include "LiveGameObjects.h"
#include "NetTestSupport.h"
#include "duvo/core/EventArgs.h"
#include "game/core/GameClientServices.h"
#include "game/net/GameListKind.h"
#include "game/net/GameProtocol.h"
#include "game/net/GameRoomRecord.h"
#include "game/net/GameStatistics.h"
#include "game/net/LogonChallengeResponse.h"
#include "game/net/PlayerDBService.h"

namespace {

// Each test gets its own server, bot process and set of game objects. The client recorder stands
// for the game client's side and screen for the screens': a test posts requests to proxy through
// screen, and Step runs the client and keeps the first error raised. The waits repeat that step
// until a message code turns up in a recorder.
class LiveGameTest : public ::testing::Test, protected LiveGameObjects {
 protected:
  void SetUp() override {
    std::string error;
    // A machine without a working InspIRCd skips the test instead of failing it. TearDown still
    // runs then, with the game objects null and the bot not started, which both clean-ups accept.
    if (!server.Start(IrcServer::kInspIRCd, PrivateFolder("game"), &error)) GTEST_SKIP() << error;
    std::vector<std::string> arguments = {ZEV_ROOM_BOT, "--port", std::to_string(server.Port()), "--rounds", "2",
                                          "--start-delay", "300", "--comp", "1500", "--vote", "1000", "--scores",
                                          "300", "--category", "600", "--faceoff-comp", "1000", "--faceoff-vote",
                                          "700", "--final", "300"};
    for (const std::string& option : RoomOptions()) arguments.push_back(option);
    ASSERT_TRUE(bot.Start(arguments, server.Folder() + "/bot.log"));
    // Players arriving before the bot sits in its channels get no challenge.
    ASSERT_TRUE(RunUntil(
        [&] {
          // Start tells only that the process was spawned, so readiness is read from its log. The
          // file is opened afresh for every look, and one that does not exist yet reads as empty
          // text.
          std::ifstream log(server.Folder() + "/bot.log");
          std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
          return text.find("zev_room_bot: ready") != std::string::npos;
        },
        [] {}, 15000));
    services.SetNickname("Tester");
    services.SetVersion(1, 0, 0, 7);
    SetGameClientServices(&services);
    StartGameObjects(&client, &screen);
  }
  // Who else plays: a house player by default.
  virtual std::vector<std::string> RoomOptions() const { return {"--house-player", "House"}; }
  void TearDown() override {
    DeleteGameObjects();
    bot.Stop();
    server.Stop();
    // Logs stay behind only for a failure.
    if (!HasFailure() && !server.Folder().empty()) std::filesystem::remove_all(server.Folder());
    // The pointer set in SetUp leads to a member of this fixture, which is about to be destroyed.
    SetGameClientServices(nullptr);
  }
  // One turn of the client's side. An error does not stop the loop by itself: the first code is
  // kept in raised, and later ones do not replace it.
  void Step() {
    int16_t code = Raised([&] { client.execute(); });
    if (code != 0 && raised == 0) raised = code;
  }
  // Waits until the recorder holds the code. Messages received earlier count too, so a test clears
  // received before it waits for a code that may already be there. An error in raised ends the
  // wait at once and makes it false, also for the waits after it, since raised is not reset.
  bool WaitFor(Recorder& who, int32_t code, int timeoutMs = 20000) {
    size_t from = who.received.size();
    (void)from;
    return RunUntil([&] { return raised != 0 || who.Has(code); }, [&] { Step(); }, timeoutMs) && raised == 0;
  }
  GameRoomRecord Room(const char* channel) {
    GameRoomRecord room;
    room.Clear();
    CopyRoomText(room.serverName, "127.0.0.1");
    room.port = server.Port();
    CopyRoomText(room.channelName, channel);
    CopyRoomText(room.botNick, "zbot");
    return room;
  }
  // Posts the request and returns; the logon has happened only when a wait for
  // ET_LogOntoGameRoomDone succeeds.
  void Enter(const char* channel) {
    GameRoomRecord room = Room(channel);
    Msg enter = EventArgs::MakeRecord(ET_EnterGameRoom, &room, sizeof room);
    screen.PostEvent(proxy, enter);
  }

  IrcServer server;
  SpawnedProcess bot;
  GameClientServices services;
  Recorder client;
  Recorder screen{&client};
  int16_t raised = 0;
};

TEST_F(LiveGameTest, AFullGameFromTheLobbyToTheLogoff) {
  ASSERT_TRUE(WaitFor(client, ET_Started));
  ASSERT_TRUE(WaitForPort(server.Port(), 1000));

  // Lobby: logon with the challenge, then the room list.
  Enter("lobby");
  ASSERT_TRUE(WaitFor(screen, ET_LogOntoGameRoomDone)) << "raised " << raised;
  ASSERT_TRUE(WaitFor(screen, ET_EndList));
  const Msg* item = screen.Last(ET_ListItem);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->GetParamLong(0), LIST_BOT);
  RoomListEntry entry;
  // The room travels as a raw block: parameter 2 of a list item, parameter 1 of ET_PlayerFound
  // below.
  item->CopyParamBlock(2, &entry, sizeof entry);
  EXPECT_STREQ(entry.channelName, "room");
  EXPECT_STREQ(entry.botNick, "zbot");
  EXPECT_EQ(entry.port, server.Port());

  // The search is by player name; the same player's nickname on the server is house1, as the
  // checks after the game show.
  screen.PostEvent(proxy, *std::make_unique<Msg>(EventArgs::MakeFindPlayer("House")));
  ASSERT_TRUE(WaitFor(screen, ET_PlayerFound));
  RoomListEntry found;
  screen.Last(ET_PlayerFound)->CopyParamBlock(1, &found, sizeof found);
  EXPECT_STREQ(found.channelName, "room");

  Msg logoff(ET_Logoff);
  screen.PostEvent(proxy, logoff);
  ASSERT_TRUE(WaitFor(screen, ET_LeftGameRoom));
  ASSERT_EQ(master->GetState(), GameProtocol::kReady);

  // The room: logon, start_play, current_state, then the game.
  screen.received.clear();
  client.received.clear();
  Enter("room");
  ASSERT_TRUE(WaitFor(client, ET_LogOntoGameRoomDone));
  client.PostEvent(master, *std::make_unique<Msg>(ET_StartPlay));
  ASSERT_TRUE(WaitFor(screen, ET_CurrentState));
  EXPECT_TRUE(screen.Has(ET_GameJoined));

  // Play as the screens would: answer, vote for the other player, choose.
  size_t handled = 0;
  int answers = 0, votes = 0, faceoffAnswers = 0;
  bool finalSeen = false;
  std::vector<std::pair<std::string, std::string>> placed;  // each round's winner and second
  std::string own = master->GetOwnNick();
  // Plays the screens' part for the messages that have come since the last call; handled remembers
  // the place, so each is looked at once. Parameter 0 of a response tells its kind: 1 an answer, 2
  // a vote, 3 a category choice.
  auto react = [&] {
    for (; handled < screen.received.size(); ++handled) {
      const Msg& m = screen.received[handled];
      if (m.GetCode() == ET_StartCompRound || m.GetCode() == ET_StartFaceoffCompRound) {
        std::string acronym = m.GetParamText(3);
        std::string answer;
        // One word per letter, starting with it: ABC gives "Aig Big Cig".
        for (char c : acronym) answer += std::string(answer.empty() ? "" : " ") + c + "ig";
        Msg response(ET_Response);
        response.SetParamLong(0, 1);
        response.SetParamLong(1, 500);
        response.SetParamLong(2, m.GetParamUShort(2));
        response.SetParamString(3, answer.c_str());
        screen.PostEvent(proxy, response);
        (m.GetCode() == ET_StartCompRound ? answers : faceoffAnswers)++;
      } else if (m.GetCode() == ET_ListItem && m.GetParamLong(0) == LIST_ANSWER &&
                 std::strcmp(m.GetParamText(2), own.c_str()) != 0) {
        Msg vote(ET_Response);
        vote.SetParamLong(0, 2);
        vote.SetParamString(1, m.GetParamText(2));
        vote.SetParamLong(2, master->GetRoundNumber());
        screen.PostEvent(proxy, vote);
        ++votes;
      } else if (m.GetCode() == ET_StartCategories && std::strcmp(m.GetParamText(3), own.c_str()) == 0) {
        Msg choice(ET_Response);
        choice.SetParamLong(0, 3);
        choice.SetParamLong(1, 1);
        choice.SetParamLong(2, m.GetParamUShort(2));
        screen.PostEvent(proxy, choice);
      } else if (m.GetCode() == ET_StartScores) {
        placed.emplace_back(m.GetParamText(1), m.GetParamText(3));
      } else if (m.GetCode() == ET_StartFinalScores) {
        finalSeen = true;
      }
    }
  };
  // react follows every step, because the bot's rounds are timed and an answer or vote has to go
  // out before they end.
  ASSERT_TRUE(RunUntil([&] { return raised != 0 || finalSeen; }, [&] { Step(); react(); }, 60000))
      << "raised " << raised;
  ASSERT_EQ(raised, 0);
  // One answer for each round asked for with --rounds 2; the face-off asks for three.
  EXPECT_EQ(answers, 2);
  EXPECT_EQ(faceoffAnswers, 3);
  EXPECT_GE(votes, 2);
  for (int32_t code : {ET_StartGame, ET_StartVotingRound, ET_StartScores, ET_StartCategories, ET_AnswerReceived,
                       ET_StartFaceoffWait, ET_StartFaceoff, ET_StartRulesFaceoffPlayer, ET_StartFaceoffVotingRound,
                       ET_StartFaceScores, ET_StartFaceoffSummary})
    EXPECT_TRUE(screen.Has(code)) << code;
  EXPECT_EQ(master->IsFaceoffPlayer(), 1);
  // Each round names its winner and second place by nickname: the two
  // players voted for each other, so both got a vote and both are placed.
  ASSERT_EQ(placed.size(), 2u);
  for (const auto& [winner, second] : placed) {
    EXPECT_NE(winner, second);
    for (const std::string& nick : {winner, second})
      EXPECT_TRUE(nick == own || nick == "house1") << "placed: \"" << nick << "\"";
  }
  ASSERT_NE(PlayerDBService::FindByNick("house1"), nullptr);
  EXPECT_EQ(PlayerDBService::FindByNick("house1")->playerName, "House");
  // The statistics saw the whole game, once its last commands are through.
  std::string text;
  // Builds the report anew on each look and leaves it in text, so the checks below search the last
  // one and print it when they fail.
  auto reported = [&] {
    GameStatistics::Report report;
    stats->GetReport(report, false);
    text.clear();
    for (const auto& line : report) text += std::string(line) + "\n";
    return text.find("Round winners") != std::string::npos && text.find("Face-Off Results") != std::string::npos;
  };
  // The result is not needed: a report that is still incomplete fails the checks below, with its
  // text shown.
  RunUntil(reported, [&] { Step(); }, 5000);
  EXPECT_NE(text.find("Round winners"), std::string::npos) << text;
  EXPECT_NE(text.find("Face-Off Results"), std::string::npos) << text;
  EXPECT_NE(text.find("Tester"), std::string::npos) << text;

  // A private chat to the bot comes back through the channel.
  screen.PostEvent(proxy, *std::make_unique<Msg>(EventArgs::MakeChat(ET_ChatSend, 1, "zbot", "", "hello all")));
  ASSERT_TRUE(WaitFor(screen, ET_ChatLine));
  EXPECT_NE(std::string(EventArgs::ChatText(*screen.Last(ET_ChatLine))).find("hello all"), std::string::npos);

  // Logoff in the game: the bot removes us, then the channel is parted.
  screen.received.clear();
  Msg bye(ET_Logoff);
  screen.PostEvent(proxy, bye);
  ASSERT_TRUE(WaitFor(screen, ET_LeftGameRoom));
  EXPECT_EQ(master->GetState(), GameProtocol::kReady);

  client.received.clear();
  client.PostEvent(master, *std::make_unique<Msg>(ET_Stop));
  ASSERT_TRUE(WaitFor(client, ET_Stopped));
}

// A room of robots goes on to its next game while a person stays: the score
// board starts again from nothing (it changes only by the bot's score lists).
class LiveGameWithRobotsTest : public LiveGameTest {
 protected:
  std::vector<std::string> RoomOptions() const override { return {"--robots", "2"}; }
};

// Follows the games in two stages: the best score listed in game 1, then the end of the first
// score list in game 2, at which point every player must stand at 0.
TEST_F(LiveGameWithRobotsTest, TheNextGameStartsEveryoneFromNoPoints) {
  ASSERT_TRUE(WaitFor(client, ET_Started));
  ASSERT_TRUE(WaitForPort(server.Port(), 1000));
  Enter("room");
  ASSERT_TRUE(WaitFor(client, ET_LogOntoGameRoomDone));
  client.PostEvent(master, *std::make_unique<Msg>(ET_StartPlay));
  ASSERT_TRUE(WaitFor(screen, ET_CurrentState));

  // The robots vote for each other, so someone holds points at the end.
  int games = 0, bestLastGame = 0;
  size_t handled = 0;
  bool nextGameScored = false;
  auto watch = [&] {
    for (; handled < screen.received.size(); ++handled) {
      const Msg& m = screen.received[handled];
      bool scores = m.GetParamLong(0) == LIST_SCORE;
      if (m.GetCode() == ET_StartGame) ++games;
      if (games == 1 && m.GetCode() == ET_ListItem && scores)
        bestLastGame = std::max<int>(bestLastGame, m.GetParamShort(3));
      if (games == 2 && m.GetCode() == ET_EndList && scores) nextGameScored = true;
    }
  };
  // A third game ends the wait too: the second then went by without a complete score list, which
  // the next check reports.
  ASSERT_TRUE(RunUntil([&] { return raised != 0 || nextGameScored || games > 2; }, [&] { Step(); watch(); }, 60000))
      << "raised " << raised << ", games " << games;
  ASSERT_TRUE(nextGameScored) << "no score list came with the second game";
  // Without points in the first game, zeros in the second would prove nothing.
  EXPECT_GT(bestLastGame, 0) << "nobody scored in the first game";
  ASSERT_GE(PlayerDBService::CountPlayers(), 2);
  for (int i = 0; i < PlayerDBService::CountPlayers(); ++i) {
    const PlayerRecord* player = PlayerDBService::GetPlayer(i);
    EXPECT_EQ(player->score, 0) << player->nickname << " starts the next game with last game's points";
  }
}

// A player whose client does not know the handshake: the bot refuses it.
TEST_F(LiveGameTest, AWrongLogonAnswerIsRefusedByTheBot) {
  // A bare IRC connection plays the newcomer, so the test itself writes the reply to the challenge
  // and can make it wrong.
  bot::BotIrcConnection raw;
  ASSERT_TRUE(raw.Connect("127.0.0.1", server.Port()));
  raw.Send("NICK mallory");
  raw.Send("USER m * * :m");
  std::vector<std::string> lines;
  std::string challenge;
  bool refused = false;
  for (int i = 0; i < 200 && !refused; ++i) {
    lines.clear();
    ASSERT_TRUE(raw.Poll(50, &lines));
    for (const std::string& text : lines) {
      bot::IrcLine line = bot::ParseIrcLine(text);
      // 001 is the server's welcome; a join sent before registration is complete would be refused.
      if (line.command == "001") raw.Send("JOIN #room");
      if (line.command != "PRIVMSG" || line.params.size() < 2) continue;
      const std::string& command = line.params[1];
      if (command.rfind("logon_now ", 0) == 0) {
        // "logon_now " is 10 characters, so the number starts at 10 and ends at the next space: in
        // "logon_now 1234 x" that space is at 14 and 4 characters are taken. With no further space
        // the count is huge and substr takes the rest.
        challenge = command.substr(10, command.find(' ', 10) - 10);
        // One more than the right answer, kept within 16 bits: 41 becomes 42 and 65535 wraps to 0,
        // so it cannot equal the right one.
        uint32_t wrong = (LogonChallengeResponse(static_cast<uint32_t>(std::stoul(challenge))) + 1) % 65536;
        raw.Send("PRIVMSG zbot :logon \"Mallory\" " + std::to_string(wrong) + " 1 0 0 0 1 1 err W 1");
      }
      refused |= command.rfind("command leave_game_room", 0) == 0;
    }
  }
  // A removal without a challenge first would not show that the answer was judged.
  EXPECT_FALSE(challenge.empty());
  EXPECT_TRUE(refused);
}

}  // namespace
