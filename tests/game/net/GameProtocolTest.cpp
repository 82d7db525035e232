// The protocol master and its proxies over a scripted server: the room visit,
// the bot's commands as messages, the client's commands as text.
#include <memory>
#include <string>
#include <vector>

#include "ProtocolFixture.h"
#include "duvo/core/xClock.h"
#include "duvo/core/xErrorCodes.h"
#include "game/net/GameProtocolShared.h"
#include "game/net/LogonChallengeResponse.h"

namespace {

using Lines = std::vector<std::string>;

// The name on record is Al"ice, and its quote travels as the byte 0xd8 so that it cannot end the
// quoted word. In the literal the hex escape stops at the i, which is no hex digit; a name going
// on with a to f would be swallowed into the escape. The expected reply calls
// LogonChallengeResponse itself, so this checks where the number stands in the line and not how it
// is computed.
TEST_F(ProtocolFixture, LogonAnswersTheChallengeWithTheEscapedNameAndTheClientsData) {
  EnterRoom();
  Bot("logon_now 12345 \"welcome\"");
  ASSERT_EQ(Step(3), 0);
  std::string expected = "PRIVMSG zbot :logon \"Al\xd8ice\" " + std::to_string(LogonChallengeResponse(12345)) +
                         " 1 2 3 4 77 1 err W 1";
  EXPECT_EQ(Sent(), Lines{expected});
  EXPECT_EQ(master->GetState(), GameProtocol::kLogonSent);
  // The last word becomes the private chat setting, here 1; DefaultsAtLoadAndAfterConnect sends 0
  // in the same place.
  Bot("logon_accepted a b 7 1");
  ASSERT_EQ(Step(3), 0);
  EXPECT_TRUE(client.Has(ET_LogOntoGameRoomDone));
  EXPECT_TRUE(screen.Has(ET_LogOntoGameRoomDone));
  EXPECT_EQ(master->PrivateChatAllowed(), 1);
  EXPECT_STREQ(PlayerDBService::GetName(Own().c_str()), "Al\"ice");
}

TEST_F(ProtocolFixture, CommandsFromAnyoneButTheBotAreDroppedBeforeTheGame) {
  EnterRoom();
  // The line is addressed to our own nickname just as the bot's are, so the sender's prefix is
  // what gets it dropped. Had it been taken, the state would have left kJoined and a logon reply
  // would have been sent.
  Socket()->Deliver(":mallory!m@h PRIVMSG " + Own() + " :logon_now 1 x\r\n");
  ASSERT_EQ(Step(3), 0);
  EXPECT_EQ(master->GetState(), GameProtocol::kJoined);
  EXPECT_TRUE(Sent().empty());
}

TEST_F(ProtocolFixture, BotCommandsBeforeTheGameBecomeMessages) {
  LogOn();
  Msg out;
  struct Case {
    const char* text;
    // The code expected in the message, or 0 where ParseCommand must return false.
    int32_t code;
  } cases[] = {
      {"command leave_game_room \"room full\"", ET_ZantLogonRejected},
      {"start_list bot 2", ET_StartList},
      {"end_list player", ET_EndList},
      {"player_not_found Bob", ET_PlayerNotFound},
      {"list_item player 0 ip5 12 \"Bob\"", ET_ListItem},
      {"chat \"hi\"", 0},
      {"start_list score 3", 0},
      {"start_game 1000 5 1", 0},
      {"bogus", 0},
  };
  for (const Case& c : cases) {
    // The sender is written ZBOT while the bot's lines come from zbot, so an accepted row also
    // shows that the sender is compared without regard to case. The same Msg serves every row, and
    // its code is read only after an accepted command, so a code left by the row before cannot
    // stand in for a result.
    bool accepted = master->ParseCommand(c.text, "ZBOT", false, out);
    EXPECT_EQ(accepted ? out.GetCode() : 0, c.code) << c.text;
  }
  ASSERT_TRUE(master->ParseCommand(
      "list_item bot 1 \"Fun Room\" pw 127.0.0.1 6667 spw fun cpw funbot 1 RUNNING 9 400 0 1", "zbot", false, out));
  RoomListEntry entry;
  // The whole room entry travels as one block in parameter 2, so this copy must have the same
  // layout as the one the parser filled. The words of the command land in order: name, passwords,
  // address and port, bot, filter, mode, then the counts, with the closing 1 as specialInterest.
  out.CopyParamBlock(2, &entry, sizeof entry);
  EXPECT_STREQ(entry.roomName, "Fun Room");
  EXPECT_EQ(entry.port, 6667);
  EXPECT_STREQ(entry.botNick, "funbot");
  EXPECT_EQ(entry.languageFilter, 1);
  EXPECT_STREQ(entry.modeText, "RUNNING");
  EXPECT_EQ(entry.players, 9);
  EXPECT_EQ(entry.highScore, 400);
  EXPECT_EQ(entry.specialInterest, 1);

  // The own removal ends the visit before the game is joined.
  ASSERT_TRUE(master->ParseCommand(("player remove " + Own()).c_str(), "zbot", false, out));
  // Before the game is joined a removal matters only if it names us, and it then arrives as
  // ET_LeftGameRoom. Another name is refused here, whereas in the game the same command gives
  // ET_PlayerRemove.
  EXPECT_EQ(out.GetCode(), ET_LeftGameRoom);
  EXPECT_FALSE(master->ParseCommand("player remove " "IP42X", "zbot", false, out));

  // list_sync_request is acknowledged at once.
  ASSERT_TRUE(master->ParseCommand("list_sync_request", "zbot", false, out));
  // ParseCommand has already queued the acknowledgement by itself; the steps only carry it through
  // the IRC client to the socket.
  ASSERT_EQ(Step(2), 0);
  EXPECT_EQ(Sent(), Lines{"PRIVMSG zbot :list_sync_acknowledge"});
}

TEST_F(ProtocolFixture, CurrentStateJoinsTheGameAndUnknownStatesRaise) {
  LogOn();
  Msg out;
  // An unknown state name raises instead of returning false, because ParseCommand is called
  // directly here and not from a step. The raise leaves the visit usable: the valid current_state
  // below is still accepted.
  EXPECT_EQ(Raised([&] { master->ParseCommand("current_state no_such_state 1 2 x 0 0", "zbot", false, out); }),
            ERR_GAME_SERVER_LOST);
  // The words after the state name are the round, the time in milliseconds and the category,
  // giving parameters 1 to 3, and the round and category are also kept in the shared data. The
  // last word is the game value, which DefaultsAtLoadAndAfterConnect checks.
  ASSERT_TRUE(master->ParseCommand("current_state start_rules 3 45000 \"Food\" 7 9", "zbot", false, out));
  EXPECT_EQ(out.GetParamLong(0), 19);
  EXPECT_EQ(out.GetParamUShort(1), 3);
  EXPECT_EQ(out.GetParamULong(2), 45000u);
  EXPECT_STREQ(out.GetParamText(3), "Food");
  EXPECT_EQ(master->GetRoundNumber(), 3);
  EXPECT_STREQ(master->GetCategory(), "Food");
  ASSERT_EQ(Step(2), 0);
  EXPECT_TRUE(screen.Has(ET_GameJoined));
}

TEST_F(ProtocolFixture, BotCommandsInTheGameBecomeMessagesWithTheirParameters) {
  JoinGame();
  Msg out;
  ASSERT_TRUE(master->ParseCommand("start_comp_round 60000 30000 4 BGT \"Big Things\"", "zbot", false, out));
  EXPECT_EQ(out.GetCode(), ET_StartCompRound);
  EXPECT_EQ(out.GetParamULong(0), 60000u);
  EXPECT_EQ(out.GetParamULong(1), 30000u);
  EXPECT_EQ(out.GetParamUShort(2), 4);
  EXPECT_STREQ(out.GetParamText(3), "BGT");
  EXPECT_STREQ(out.GetParamText(4), "Big Things");
  EXPECT_STREQ(master->GetAcronym(), "BGT");

  // Face-off rounds carry an acronym but no category, so the general text must replace the "Big
  // Things" left by the round before.
  ASSERT_TRUE(master->ParseCommand("start_faceoff_comp_round 20000 10000 1 XY", "zbot", false, out));
  EXPECT_STREQ(master->GetCategory(), kGeneralCategoryText);
  ASSERT_TRUE(master->ParseCommand("start_faceoff_voting_round 20000 10000 1 XY", "zbot", false, out));
  EXPECT_STREQ(master->GetCategory(), kGeneralCategoryText);

  // Each row gives the sender and whether the line came through the channel, since both bear on
  // the outcome: bob may chat but his start_scores is refused, while the same text from zbot is
  // accepted. Commands that belong to the time before the game, such as logon_now, current_state
  // and list_sync_request, are refused once it is joined. A code of 0 again means refused.
  struct Case {
    const char* text;
    const char* sender;
    bool isPublic;
    int32_t code;
  } cases[] = {
      {"chat \"hello there all\"", "bob", true, ET_ChatLine},
      {"chat \"psst\"", "bob", false, ET_ChatLine},
      {"start_scores 9000 ip5 3 \"x\" 2", "bob", false, 0},
      {"start_voting_round 30000 20000 4", "zbot", false, ET_StartVotingRound},
      {"start_scores 9000 ip5 3 \"x\" 2", "zbot", false, ET_StartScores},
      {"start_categories 20000 10000 5 ip5", "zbot", false, ET_StartCategories},
      {"start_faceoff_wait 5000 a b c", "zbot", false, ET_StartFaceoffWait},
      {"start_faceoff faceoff_player 20000 3 ip5 ip6", "zbot", false, ET_StartFaceoff},
      {"start_rules faceoff_voter 8000", "zbot", false, ET_StartRulesFaceoffVoter},
      {"start_rules faceoff_player 8000", "zbot", false, ET_StartRulesFaceoffPlayer},
      {"start_face_scores 9000 x", "zbot", false, ET_StartFaceScores},
      {"start_faceoff_summary 2 AB x", "zbot", false, ET_StartFaceoffSummary},
      {"start_final_scores 9000 x", "zbot", false, ET_StartFinalScores},
      {"answer_received 3", "zbot", false, ET_AnswerReceived},
      {"list_item answer 0 ip5 \"an answer\"", "zbot", false, ET_ListItem},
      {"list_item bot 0 a b c 1 d e f g 0 h 0 0 0 0", "zbot", false, 0},
      {"player add ip7 0 \"Carl\"", "zbot", false, ET_PlayerAdd},
      {"player remove ip7 bye", "zbot", false, ET_PlayerRemove},
      {"command shutdown", "zbot", false, ET_ServerCommand},
      {"logon_now 1 x", "zbot", false, 0},
      {"current_state start_game 1 1 x 0 0", "zbot", false, 0},
      {"player_found a", "zbot", false, 0},
      {"list_sync_request", "zbot", false, 0},
      // Command words are read without regard to case, and only whole.
      {"START_GAME 18000 0 2", "zbot", false, ET_StartGame},
      {"Start_List answer 2", "zbot", false, ET_StartList},
      {"end_LIST answer", "zbot", false, ET_EndList},
      {"List_Item answer 1 ip6 \"tea\"", "zbot", false, ET_ListItem},
      {"start_gam 18000 0 2", "zbot", false, 0},
      {"start_gamex 18000 0 2", "zbot", false, 0},
      {"start_faceoff_voting_roundx 20000 10000 1 XY", "zbot", false, 0},
      {"start_faceoff_voting_rounds_and_more_words_of_it 1", "zbot", false, 0},
  };
  for (const Case& c : cases) {
    bool accepted = master->ParseCommand(c.text, c.sender, c.isPublic, out);
    EXPECT_EQ(accepted ? out.GetCode() : 0, c.code) << c.text;
  }
  ASSERT_TRUE(master->ParseCommand("chat \"hello there all\"", "bob", true, out));
  EXPECT_EQ(EventArgs::ChatIsPrivate(out), 0);
  EXPECT_STREQ(EventArgs::ChatSpeaker(out), "bob");
  EXPECT_STREQ(EventArgs::ChatText(out), "hello there all");
  // The two names cover both fallbacks: ip0 reads as no player at all, and a nickname absent from
  // the player list as not found. Places count from 1 and there are two, so asking for a third
  // gives a null pointer, not a text.
  ASSERT_TRUE(master->ParseCommand("start_faceoff faceoff_player 20000 3 ip0 nobody", "zbot", false, out));
  EXPECT_EQ(master->IsFaceoffPlayer(), 1);
  EXPECT_EQ(master->GetFaceoffValue(), 3);
  EXPECT_STREQ(GameProtocol::FaceOffPlayerName(1), "-No Player-");
  EXPECT_STREQ(GameProtocol::FaceOffPlayerName(2), "-Not Found-");
  EXPECT_EQ(GameProtocol::FaceOffPlayerName(3), nullptr);
}

TEST_F(ProtocolFixture, RequestsAreFormattedAsCommandsToTheBotOrTheChannel) {
  JoinGame();
  auto post = [&](Msg m) { screen.PostEvent(proxy, m); };
  // Parameter 0 of ET_Response picks the command and thereby the meaning of the others: 1 is an
  // answer, 2 a vote and 3 a category. For an answer the protocol adds our own nickname between
  // the time 4200 and the number 3, which the screen does not supply.
  Msg answer(ET_Response);
  answer.SetParamLong(0, 1);
  answer.SetParamLong(1, 4200);
  answer.SetParamLong(2, 3);
  answer.SetParamString(3, "Big \"Green\" Tree");
  post(answer);
  Msg vote(ET_Response);
  vote.SetParamLong(0, 2);
  vote.SetParamString(1, "ip5");
  vote.SetParamLong(2, 3);
  post(vote);
  Msg category(ET_Response);
  category.SetParamLong(0, 3);
  category.SetParamLong(1, 2);
  category.SetParamLong(2, 3);
  post(category);
  post(EventArgs::MakeComplain(61, 2, "Bob\xd8", "rude"));
  // The second argument picks the target: 0 sends to the channel, and 1 sends to the nickname
  // given next.
  post(EventArgs::MakeChat(ET_ChatSend, 0, "", "", "say \"hi\""));
  post(EventArgs::MakeChat(ET_ChatSend, 1, "ip5", "", "psst"));
  ASSERT_EQ(Step(3), 0);
  // The lines come out in the order posted. Double quotes in answers and chat become two
  // apostrophes, since a bare one would end the quoted word early, while a 0xd8 already in a name
  // passes unchanged.
  Lines expected = {
      "PRIVMSG zbot :response answer 4200 " + Own() + " 3 \"Big ''Green'' Tree\"",
      "PRIVMSG zbot :response vote ip5 3",
      "PRIVMSG zbot :response category 2 3",
      "PRIVMSG zbot :complain 61 2 \"Bob\xd8\" \"rude\"",
      "PRIVMSG #room :chat \"say ''hi''\"",
      "PRIVMSG ip5 :chat \"psst\"",
  };
  EXPECT_EQ(Sent(), expected);

  // Kind 9 has no command. Posting it only queues it, so the raise comes out of the step that
  // handles it.
  Msg bad(ET_Response);
  bad.SetParamLong(0, 9);
  post(bad);
  EXPECT_EQ(Step(3), ERR_GAME_SERVER_LOST);
}

TEST_F(ProtocolFixture, ALongAnswerKeepsItsClosingQuoteThroughTheServersRelay) {
  JoinGame();
  Msg answer(ET_Response);
  answer.SetParamLong(0, 1);
  answer.SetParamLong(1, 1);
  answer.SetParamLong(2, 1);
  // At 700 characters the answer cannot fit any IRC line, so the text has to be shortened before
  // the closing quote is added; cutting the finished line would lose the quote and leave the bot
  // an unterminated word.
  answer.SetParamString(3, std::string(700, 'w').c_str());
  screen.PostEvent(proxy, answer);
  ASSERT_EQ(Step(3), 0);
  Lines lines = Sent();
  ASSERT_EQ(lines.size(), 1u);
  const std::string& line = lines[0];
  EXPECT_EQ(line.back(), '"');
  EXPECT_LE(line.size(), 511u);
  // What the bot receives: our full address in front, within 510 characters.
  std::string relayed = ":" + Own() + "!~UnknownUser@" + std::string(63, 'h') + " " + line;
  EXPECT_LE(relayed.size(), 510u);
}

TEST_F(ProtocolFixture, LogoffOutsideTheGameLeavesAtOnceAndPartsTheChannel) {
  LogOn();
  Msg logoff(ET_Logoff);
  screen.PostEvent(proxy, logoff);
  ASSERT_EQ(Step(3), 0);
  // Outside the game no removal is awaited, so the logoff and the PART leave together. The state
  // becomes kReady only after the server echoes the PART. The parentheses keep the comma inside
  // the braces from splitting the macro's arguments.
  EXPECT_EQ(Sent(), (Lines{"PRIVMSG zbot :logoff " + Own() + " 0 \"I got tired\"", "PART #room"}));
  Socket()->Deliver(":" + Own() + "!u@h PART #room\r\n");
  ASSERT_EQ(Step(3), 0);
  EXPECT_EQ(master->GetState(), GameProtocol::kReady);
  EXPECT_TRUE(screen.Has(ET_LeftGameRoom));
  EXPECT_EQ(PlayerDBService::CountPlayers(), 0);
}

TEST_F(ProtocolFixture, LogoffInTheGameWaitsForTheBotsRemovalOfTheOwnPlayer) {
  JoinGame();
  Msg logoff(ET_Logoff);
  screen.PostEvent(proxy, logoff);
  ASSERT_EQ(Step(3), 0);
  // No PART yet: in the game the bot must first confirm the logoff by removing us, and the channel
  // is left in response to that.
  EXPECT_EQ(Sent(), Lines{"PRIVMSG zbot :logoff " + Own() + " 0 \"I got tired\""});
  Bot("player remove " + Own() + " \"bye\"");
  ASSERT_EQ(Step(3), 0);
  EXPECT_EQ(Sent(), Lines{"PART #room"});
}

TEST_F(ProtocolFixture, TheBotLeavingRaisesGameServerLost) {
  LogOn();
  Socket()->Deliver(":zbot!b@h QUIT :gone\r\n");
  EXPECT_EQ(Step(3), ERR_GAME_SERVER_LOST);
}

TEST_F(ProtocolFixture, OnlyStartedProxiesPassBroadcastsAndTwentyPlacesExist) {
  Recorder idle{&client};
  // Registered but never sent ET_Start, so it takes up a place and still gets no broadcasts.
  GameProtocol idleProxy(&idle, false);
  std::vector<std::unique_ptr<GameProtocol>> more;
  while (master->CountProxies() < GameProtocol::kMaxProxies) more.push_back(std::make_unique<GameProtocol>(&idle, false));
  Recorder late{&client};
  // Created when all places are taken. It is sent ET_Start like a working proxy, so what keeps the
  // broadcast from it is the missing place and not a missing start.
  GameProtocol lateProxy(&late, false);
  Msg start(ET_Start);
  late.PostEvent(&lateProxy, start);
  EXPECT_EQ(master->CountProxies(), GameProtocol::kMaxProxies);
  ASSERT_EQ(Step(2), 0);  // the starts arrive
  master->BroadcastCode(ET_PlayersChanged);
  ASSERT_EQ(Step(3), 0);
  EXPECT_TRUE(screen.Has(ET_PlayersChanged));
  EXPECT_FALSE(idle.Has(ET_PlayersChanged));
  EXPECT_FALSE(late.Has(ET_PlayersChanged));

  // The unregistered proxy's own requests still reach the server.
  JoinGame();
  Msg vote(ET_Response);
  vote.SetParamLong(0, 2);
  vote.SetParamString(1, "ip5");
  vote.SetParamLong(2, 1);
  // A place matters only for broadcasts. A request goes from the proxy to the master directly, so
  // the vote is sent as it would be from a registered proxy.
  late.PostEvent(&lateProxy, vote);
  ASSERT_EQ(Step(3), 0);
  EXPECT_EQ(Sent(), Lines{"PRIVMSG zbot :response vote ip5 1"});
  more.clear();
}

// Proxies come and go in any order; a broadcast still reaches every started
// one, in whatever place it took (a freed place is taken again first).
TEST_F(ProtocolFixture, BroadcastsReachEveryProxyWhateverPlacesTheOthersLeft) {
  Recorder a{&client}, b{&client}, c{&client}, d{&client}, e{&client};
  // The proxies of a and c are held by pointer so they can be destroyed halfway through the test,
  // while their recorders live on to show that nothing more arrived.
  auto pa = std::make_unique<GameProtocol>(&a, false);
  GameProtocol pb(&b, false);
  auto pc = std::make_unique<GameProtocol>(&c, false);
  const auto start = [](Recorder& owner, GameProtocol& proxy) {
    Msg m(ET_Start);
    owner.PostEvent(&proxy, m);
  };
  start(a, *pa);
  start(b, pb);
  start(c, *pc);
  ASSERT_EQ(Step(2), 0);
  pc.reset();  // the last place first, then one before the survivors
  pa.reset();
  master->BroadcastCode(ET_PlayersChanged);
  ASSERT_EQ(Step(3), 0);
  EXPECT_TRUE(screen.Has(ET_PlayersChanged));
  EXPECT_TRUE(b.Has(ET_PlayersChanged));
  EXPECT_FALSE(a.Has(ET_PlayersChanged));
  EXPECT_FALSE(c.Has(ET_PlayersChanged));

  GameProtocol pd(&d, false);  // a's place
  GameProtocol pe(&e, false);  // c's, the last again
  start(d, pd);
  start(e, pe);
  ASSERT_EQ(Step(2), 0);
  // b already holds an ET_PlayersChanged from the first broadcast, which would satisfy the check
  // below without a second one. The recorders d and e are new and need no clearing.
  b.received.clear();
  master->BroadcastCode(ET_PlayersChanged);
  ASSERT_EQ(Step(3), 0);
  EXPECT_TRUE(b.Has(ET_PlayersChanged));
  EXPECT_TRUE(d.Has(ET_PlayersChanged));
  EXPECT_TRUE(e.Has(ET_PlayersChanged));
}

TEST_F(ProtocolFixture, ChannelChatReachesTheScreensButNotTheGameClient) {
  JoinGame();
  client.received.clear();
  Socket()->Deliver(":bob!b@h PRIVMSG #room :chat \"hello\"\r\n");
  ASSERT_EQ(Step(4), 0);
  ASSERT_TRUE(screen.Has(ET_ChatLine));
  // ChatNick carries our own nickname for a channel line; who spoke is read through ChatSpeaker.
  EXPECT_STREQ(EventArgs::ChatNick(*screen.Last(ET_ChatLine)), Own().c_str());
  EXPECT_FALSE(client.Has(ET_ChatLine));
}

// The bot's numbers are read as the C library reads a word: leading digits
// up to the first other character, an opening sign or tab, 0 for no number,
// and a value past the slot's width cut to it (past the library's own range:
// its largest value).
TEST_F(ProtocolFixture, NumberWordsAreReadAsTheCLibraryReadsThem) {
  JoinGame();
  // The large rows show the order of reading and cutting. 70000 less 65536 is 4464 in a 16-bit
  // slot. 9999999999999999999 is beyond a signed 64-bit number but fits an unsigned one, so its
  // low 32 bits remain, 2313682943; a signed reading would have stopped at its maximum and given
  // 4294967295. One digit more passes the unsigned range too, and the largest value has all bits
  // set, hence 4294967295 and -1.
  struct Case {
    const char* word;
    uint32_t asUnsigned;  // start_game's time
    int16_t asShort;      // start_game's third number
  } cases[] = {
      {"18000", 18000, 18000},
      {"007", 7, 7},
      {"12x", 12, 12},
      {"+7", 7, 7},
      {"-1", 4294967295u, -1},
      {"\t5", 5, 5},
      {"x", 0, 0},
      {"70000", 70000, 4464},
      {"4294967297", 1, 1},
      {"999999999999999999", 2808348671u, -1},
      {"9999999999999999999", 2313682943u, -1},
      {"99999999999999999999", 4294967295u, -1},
  };
  for (const Case& c : cases) {
    Msg out;
    // The same word is used for the time and for the third number, so one command tests both
    // widths.
    const std::string command = std::string("start_game ") + c.word + " 0 " + c.word;
    ASSERT_TRUE(master->ParseCommand(command.c_str(), "zbot", false, out)) << c.word;
    EXPECT_EQ(out.GetParamULong(0), c.asUnsigned) << c.word;
    EXPECT_EQ(out.GetParamShort(2), c.asShort) << c.word;
    const std::string received = std::string("answer_received ") + c.word;
    ASSERT_TRUE(master->ParseCommand(received.c_str(), "zbot", false, out)) << c.word;
    // The slot is unsigned here, so -1 must come back as 65535, the same 16 bits as in the signed
    // one.
    EXPECT_EQ(out.GetParamUShort(0), static_cast<uint16_t>(c.asShort)) << c.word;
  }
  // A missing number is 0.
  Msg out;
  ASSERT_TRUE(master->ParseCommand("start_game", "zbot", false, out));
  EXPECT_EQ(out.GetParamULong(0), 0u);
  EXPECT_EQ(out.GetParamShort(2), 0);
}

// List names are read whole and without regard to case.
TEST_F(ProtocolFixture, ListKindsByTheirNames) {
  struct Case {
    const char* word;
    int32_t kind;
  } cases[] = {
      {"answer", LIST_ANSWER},
      {"SCORE", LIST_SCORE},
      {"Category", LIST_CATEGORY},
      {"player", LIST_PLAYER},
      {"vote_count", LIST_VOTE_COUNT},
      {"faceoff_score", LIST_FACEOFF_SCORE},
      {"faceoff_Summary", LIST_FACEOFF_SUMMARY},
      {"bot", LIST_BOT},
      {"voted_for", LIST_VOTED_FOR},
      {"", LIST_NONE},
      {"answers", LIST_NONE},
      {"answe", LIST_NONE},
      {"vote_for", LIST_NONE},
      {"faceoff_summary_and_more", LIST_NONE},
      {"faceoff_summaryx", LIST_NONE},
  };
  for (const Case& c : cases) EXPECT_EQ(GameProtocol::ListKind(c.word), c.kind) << c.word;
  // Far longer than any list name, so it must be turned down and not cut to a length that might
  // match.
  const std::string longWord(600, 'a');
  EXPECT_EQ(GameProtocol::ListKind(longWord.c_str()), LIST_NONE);
}

TEST_F(ProtocolFixture, EscapeQuotesAndTheAcronymCheck) {
  char buffer[8];
  GameProtocol::EscapeQuotes("a\"b", buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "a''b");
  // The size passed is 7, one less than the buffer. After the five letters two places remain, but
  // two apostrophes and the terminator need three, so the quote is left out whole instead of
  // leaving half of its replacement.
  GameProtocol::EscapeQuotes("abcde\"", buffer, 7);
  EXPECT_STREQ(buffer, "abcde");  // the quote needs three places

  JoinGame();
  Msg out;
  // The acronym BIA takes one word for each letter, in order. Case and an opening bracket do not
  // count, but a wrong initial, a missing word and a fourth word each make the answer fail.
  ASSERT_TRUE(master->ParseCommand("start_comp_round 60000 30000 1 BIA x", "zbot", false, out));
  struct Case {
    const char* answer;
    bool ok;
  } cases[] = {
      {"Big Ideas Abound", true}, {"big i a", true},   {"(Big) Ideas Abound", true}, {"Big Ideas", false},
      {"Big X Abound", false},    {"Big Ideas B", false}, {"Big Ideas Abound Too", false},
  };
  for (const Case& c : cases) EXPECT_EQ(master->AnswerMatchesAcronym(c.answer), c.ok) << c.answer;
}

// The shared data before the bot has said anything: the category and acronym
// of an unknown round (so an empty answer matches nothing), private chat
// allowed from load on and kept by a new connect, no game value.
TEST_F(ProtocolFixture, DefaultsAtLoadAndAfterConnect) {
  const GameProtocolShared atLoad;
  EXPECT_EQ(atLoad.privateChat, 1);
  EXPECT_EQ(atLoad.gameValue, -1);
  EXPECT_STREQ(atLoad.category, "-Unknown-");
  EXPECT_STREQ(atLoad.acronym, "UNKNOWN");

  EXPECT_STREQ(master->GetCategory(), "-Unknown-");
  EXPECT_STREQ(master->GetAcronym(), "UNKNOWN");
  EXPECT_EQ(ProtocolShared().gameValue, -1);
  EXPECT_FALSE(master->AnswerMatchesAcronym(""));
  EXPECT_FALSE(master->AnswerMatchesAcronym("   "));

  EnterRoom();
  Bot("logon_now 12345 \"welcome\"");
  ASSERT_EQ(Step(3), 0);
  // Private chat is switched off because 1 is the value at load: only a 0 can show that the new
  // connect keeps the setting while it resets the category and the game value.
  Bot("logon_accepted a b 7 0");
  ASSERT_EQ(Step(3), 0);
  EXPECT_EQ(master->PrivateChatAllowed(), 0);
  Bot("current_state start_comp_round 2 60000 \"Sports\" 0 5");
  ASSERT_EQ(Step(3), 0);
  EXPECT_EQ(ProtocolShared().gameValue, 5);
  master->Disconnect();
  master->Connect();
  EXPECT_EQ(master->PrivateChatAllowed(), 0);
  EXPECT_STREQ(master->GetCategory(), "-Unknown-");
  EXPECT_EQ(ProtocolShared().gameValue, -1);
}

TEST_F(ProtocolFixture, TimeLeftNeverWrapsBelowASecond) {
  // Static, so that the lambda can read it without a capture.
  static uint32_t now = 5000;
  xSetTickSource([] { return now; });
  master->SetRoundTime(10000);
  // The phase ends 2 s before the round when no lead is asked for, so after 5000 ms it has 10000 -
  // 2000 - 5000 = 3000 left. At 15000 ms both times are past their end and stay at 1000 instead of
  // wrapping round as unsigned numbers.
  master->SetPhaseTime(4000);  // the phase part is 4000 to 8000 ms
  now += 5000;
  EXPECT_EQ(master->GetPhaseTimeLeft(false), 3000u);
  EXPECT_EQ(master->GetRoundTimeLeft(false), 5000u);
  now += 10000;
  EXPECT_EQ(master->GetPhaseTimeLeft(false), 1000u);
  EXPECT_EQ(master->GetRoundTimeLeft(false), 1000u);
  // Setting the round time also restarts the elapsed time. With a phase longer than its round, the
  // phase's own length counts: 5000 - 500 = 4500, lead or not.
  master->SetRoundTime(1000);
  master->SetPhaseTime(5000);  // longer than the round
  now += 500;
  EXPECT_EQ(master->GetPhaseTimeLeft(true), 4500u);
  xSetTickSource(nullptr);
}

// A round's times run from the moment its command is read, on the wall
// clock and on a test's own clock alike.
TEST_F(ProtocolFixture, TheRoundsTimeRunsFromItsCommand) {
  JoinGame();
  Bot("start_comp_round 60000 30000 4 BGT \"Big Things\"");
  ASSERT_EQ(Step(3), 0);
  ASSERT_TRUE(screen.Has(ET_StartCompRound));
  EXPECT_LT(master->GetRoundElapsed(), 1000u);  // not wrapped, nor from another clock's zero
  EXPECT_GT(master->GetRoundTimeLeft(false), 59000u);
  EXPECT_LE(master->GetRoundTimeLeft(false), 60000u);

  static uint32_t now = 7000;
  // The clock is switched before the command is delivered, so the round's start is taken from the
  // same clock that later measures it: 2500 elapsed leaves 27500 of 30000.
  xSetTickSource([] { return now; });
  Bot("start_voting_round 30000 15000 4");
  ASSERT_EQ(Step(3), 0);
  now += 2500;
  EXPECT_EQ(master->GetRoundElapsed(), 2500u);
  EXPECT_EQ(master->GetRoundTimeLeft(false), 27500u);
  xSetTickSource(nullptr);
}

// The phase is the last part of the round: a countdown started with the
// phase's time left at any moment runs out when the phase ends, 2 s (3 s with
// the lead) before the round's end, and not a phase-length after its start.
TEST_F(ProtocolFixture, ThePhasesTimeLeftRunsToTheEndOfTheRound) {
  static uint32_t now = 0;
  xSetTickSource([] { return now; });
  struct Case {
    uint32_t round, phase, elapsed;
    bool lead;
    uint32_t left;
  };
  // Each expected value is the greater of the phase length and the round less 2000, or 3000 with
  // the lead, minus the elapsed time, and no less than 1000. The first row gives 30000 - 3000 =
  // 27000; after 26500 ms only 500 would remain, so 1000 is returned. For the 3000 ms round the
  // lead uses up everything, so the phase counts from the start: 1500 - 500 = 1000.
  const Case cases[] = {
      {30000, 15000, 0, true, 27000},     // a vote of 30 s: 27 s to its end, not 15
      {30000, 15000, 6000, true, 21000},  // the rows up after 6 s
      {30000, 15000, 6000, false, 22000},
      {15000, 7500, 3000, true, 9000},    // the chooser's categories
      {30000, 15000, 20000, true, 7000},  // inside the phase part
      {30000, 15000, 26500, true, 1000},  // never below a second
      {60000, 0, 10000, true, 47000},     // joined late: current_state gives no phase time
      {3000, 1500, 500, true, 1000},      // a phase longer than round less lead starts at once
      {4000, 2000, 0, false, 2000},
  };
  for (const Case& c : cases) {
    // The clock goes back for each row, which is harmless because SetRoundTime takes a new start
    // from it.
    now = 1000;
    master->SetRoundTime(c.round);
    master->SetPhaseTime(c.phase);
    now += c.elapsed;
    EXPECT_EQ(master->GetPhaseTimeLeft(c.lead), c.left)
        << c.round << "/" << c.phase << " after " << c.elapsed << (c.lead ? " with" : " without") << " lead";
  }
  xSetTickSource(nullptr);
}

}  // namespace

namespace {

TEST_F(ProtocolFixture, ABurstOfBotCommandsReachesTheScreensWithoutLoss) {
  JoinGame();
  std::string burst;
  const int kLines = 400;
  for (int i = 0; i < kLines; ++i)
    burst += ":zbot!b@h PRIVMSG " + Own() + " :answer_received " + std::to_string(i) + "\r\n";
  // Only what arrives after this point is counted, so messages from joining the game do not
  // matter. All 400 must be through within the 40 steps below, however few are passed on at a
  // time.
  size_t before = screen.received.size();
  Socket()->Deliver(burst);
  ASSERT_EQ(Step(40), 0);
  int seen = 0;
  for (size_t i = before; i < screen.received.size(); ++i) seen += screen.received[i].GetCode() == ET_AnswerReceived;
  EXPECT_EQ(seen, kLines);
}

}  // namespace

namespace {

// One stop runs the whole way out, and each stage waits for the other side: the logoff for the
// bot's removal, the PART for the server's echo, the QUIT for the closed link. Only then is the
// master idle and ET_Stopped reported to the client that asked for it.
TEST_F(ProtocolFixture, AStopWhilePlayingLogsOffWaitsForTheRemovalThenPartsQuitsAndStops) {
  JoinGame();
  Msg stop(ET_Stop);
  client.PostEvent(master, stop);
  ASSERT_EQ(Step(3), 0);
  EXPECT_EQ(Sent(), Lines{"PRIVMSG zbot :logoff " + Own() + " 0 \"I got tired\""});
  Bot("player remove " + Own() + " \"bye\"");
  ASSERT_EQ(Step(4), 0);
  EXPECT_EQ(Sent(), Lines{"PART #room"});
  Socket()->Deliver(":" + Own() + "!u@h PART #room\r\n");
  ASSERT_EQ(Step(3), 0);
  EXPECT_EQ(Sent(), Lines{"QUIT"});
  Socket()->PeerClosed();
  ASSERT_EQ(Step(5), 0);
  EXPECT_EQ(master->GetState(), GameProtocol::kIdle);
  EXPECT_TRUE(client.Has(ET_Stopped));
}

}  // namespace
