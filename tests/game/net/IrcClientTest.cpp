// The IRC client's states over a scripted server: registration, join, part,
// quit, requeueing across servers, and the errors that end the connection.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "NetTestSupport.h"
#include "duvo/core/EventArgs.h"
#include "duvo/core/xClock.h"
#include "duvo/core/xErrorCodes.h"
#include "game/net/ChatPacer.h"
#include "game/net/IrcClient.h"
#include "plat/socket.h"

namespace {

using Lines = std::vector<std::string>;

class IrcClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallScriptedTransport();
    IrcLoginRecord login = {};
    std::strcpy(login.nickname, "ip42");
    std::strcpy(login.userName, "UnknownUser");
    std::strcpy(login.realName, "UnknownReal");
    client = new IrcClient(&parent);
    client->Open(login);
  }
  void TearDown() override {
    delete client;
    SetLineTransportFactory(nullptr);
    PendingSocketError = 0;
  }
  // One main-loop step; returns the code raised.
  int16_t Step() { return Raised([&] { parent.execute(); }); }
  void Post(Msg m) { parent.PostEvent(client, m); }
  ScriptedTransport* Socket() { return ScriptedTransport::last; }

  // Start, connect and register on host:port; leaves the client in state 5.
  void Register(const char* host, uint16_t port) {
    Post(EventArgs::MakeIrcConnect(host, static_cast<int16_t>(port)));
    ASSERT_EQ(Step(), 0);
    Socket()->Connected();
    ASSERT_EQ(Step(), 0);
    EXPECT_EQ(Socket()->TakeLines(), (Lines{"NICK ip42", "USER UnknownUser * * UnknownReal"}));
    Socket()->Deliver(":irc.test 001 ip42 :Welcome\r\n:irc.test 255 ip42 :I have 1 clients\r\n");
    ASSERT_EQ(Step(), 0);
    ASSERT_EQ(client->GetState(), IrcClient::kRegistered);
  }
  // Connects to 127.0.0.1:6667; leaves the client waiting for the registration.
  void Connect() {
    Post(EventArgs::MakeIrcConnect("127.0.0.1", 6667));
    ASSERT_EQ(Step(), 0);
    Socket()->Connected();
    ASSERT_EQ(Step(), 0);
  }
  void JoinSeen(const char* channel) {
    Socket()->Deliver(std::string(":ip42!u@127.0.0.1 JOIN :#") + channel + "\r\n");
    ASSERT_EQ(Step(), 0);
  }
  void Start() {
    Post(Msg(ET_Start));
    ASSERT_EQ(Step(), 0);
  }
  // Started, registered and in #room, with what it sent so far taken.
  void InRoom() {
    Start();
    Register("127.0.0.1", 6667);
    Post(EventArgs::MakeIrcJoin("127.0.0.1", 6667, "room"));
    ASSERT_EQ(Step(), 0);
    JoinSeen("room");
    Socket()->TakeLines();
  }

  Recorder parent;
  IrcClient* client = nullptr;
};

TEST_F(IrcClientTest, JoinFromIdleConnectsRegistersAndJoins) {
  Start();
  Post(EventArgs::MakeIrcJoin("127.0.0.1", 6667, "room"));
  ASSERT_EQ(Step(), 0);
  EXPECT_EQ(client->GetState(), IrcClient::kRegistering);
  EXPECT_EQ(Socket()->openedPort, 6667);
  Socket()->Connected();
  ASSERT_EQ(Step(), 0);
  EXPECT_EQ(Socket()->TakeLines(), (Lines{"NICK ip42", "USER UnknownUser * * UnknownReal"}));
  Socket()->Deliver(":irc.test 255 ip42 :I have 1 clients\r\n");
  ASSERT_EQ(Step(), 0);  // registered; the requeued join runs
  ASSERT_EQ(Step(), 0);
  EXPECT_EQ(Socket()->TakeLines(), Lines{"JOIN #room"});
  JoinSeen("room");
  EXPECT_EQ(client->GetState(), IrcClient::kInChannel);
  ASSERT_EQ(Step(), 0);
  EXPECT_TRUE(parent.Has(ET_IrcRegistered));
  EXPECT_TRUE(parent.Has(ET_IrcJoined));

  // Texts go to the channel and to one nickname; a join of the same channel
  // answers at once.
  Post(EventArgs::MakeIrcSay("chat \"hi\""));
  Post(EventArgs::MakeIrcWhisper("bot", "start_play"));
  ASSERT_EQ(Step(), 0);
  EXPECT_EQ(Socket()->TakeLines(), (Lines{"PRIVMSG #room :chat \"hi\"", "PRIVMSG bot :start_play"}));

  // The channel already joined answers at once; another one of the same
  // server is parted and joined without reconnecting.
  size_t seen = parent.received.size();
  Post(EventArgs::MakeIrcJoin("127.0.0.1", 6667, "ROOM"));
  ASSERT_EQ(Step(), 0);
  ASSERT_EQ(Step(), 0);
  EXPECT_TRUE(Socket()->TakeLines().empty());
  EXPECT_EQ(parent.received.back().GetCode(), ET_IrcJoined);
  EXPECT_GT(parent.received.size(), seen);
  Post(EventArgs::MakeIrcJoin("127.0.0.1", 6667, "other"));
  ASSERT_EQ(Step(), 0);
  EXPECT_EQ(Socket()->TakeLines(), Lines{"PART #room"});
  Socket()->Deliver(":ip42!u@h PART #room\r\n");
  ASSERT_EQ(Step(), 0);
  ASSERT_EQ(Step(), 0);
  EXPECT_EQ(Socket()->TakeLines(), Lines{"JOIN #other"});
  EXPECT_EQ(Socket()->opens, 1);
}

TEST_F(IrcClientTest, SayAndWhisperOutsideAChannelAreDropped) {
  Start();
  Register("127.0.0.1", 6667);
  Post(EventArgs::MakeIrcSay("hello"));
  Post(EventArgs::MakeIrcWhisper("bot", "hello"));
  ASSERT_EQ(Step(), 0);
  EXPECT_TRUE(Socket()->TakeLines().empty());
}

TEST_F(IrcClientTest, JoinOnAnotherServerPartsQuitsAndReconnects) {
  Start();
  Register("127.0.0.1", 6667);
  Post(EventArgs::MakeIrcJoin("127.0.0.1", 6667, "lobby"));
  ASSERT_EQ(Step(), 0);
  JoinSeen("lobby");
  Socket()->TakeLines();

  Post(EventArgs::MakeIrcJoin("127.0.0.2", 7000, "room"));
  ASSERT_EQ(Step(), 0);
  EXPECT_EQ(Socket()->TakeLines(), Lines{"PART #lobby"});
  Socket()->Deliver(":ip42!u@h PART #lobby\r\n");
  ASSERT_EQ(Step(), 0);
  EXPECT_EQ(client->GetState(), IrcClient::kRegistered);
  ASSERT_EQ(Step(), 0);  // the requeued join now asks for the quit
  EXPECT_EQ(Socket()->TakeLines(), Lines{"QUIT"});
  EXPECT_EQ(client->GetState(), IrcClient::kQuitting);
  Socket()->PeerClosed();
  ASSERT_EQ(Step(), 0);
  EXPECT_EQ(client->GetState(), IrcClient::kIdle);
  ASSERT_EQ(Step(), 0);
  EXPECT_EQ(client->GetState(), IrcClient::kRegistering);
  EXPECT_EQ(Socket()->openedAddress, 0x7F000002u);
  EXPECT_EQ(Socket()->openedPort, 7000);
  EXPECT_TRUE(parent.Has(ET_IrcParted));
  EXPECT_TRUE(parent.Has(ET_IrcClosed));
}

TEST_F(IrcClientTest, StopFromAChannelPartsQuitsAndStops) {
  InRoom();
  Post(Msg(ET_Stop));
  ASSERT_EQ(Step(), 0);
  EXPECT_EQ(Socket()->TakeLines(), Lines{"PART #room"});
  Socket()->Deliver(":ip42!u@h PART #room\r\n");
  ASSERT_EQ(Step(), 0);
  ASSERT_EQ(Step(), 0);
  EXPECT_EQ(Socket()->TakeLines(), Lines{"QUIT"});
  Socket()->PeerClosed();
  ASSERT_EQ(Step(), 0);
  ASSERT_EQ(Step(), 0);
  EXPECT_EQ(client->GetState(), IrcClient::kStopped);
  ASSERT_EQ(Step(), 0);
  EXPECT_TRUE(parent.Has(ET_Stopped));
}

// A client given up in a channel (the game rebuilding after a lost room)
// quits, and its end of the link goes only once the server has ended it:
// a server that reads the QUIT and the close together may take the close
// and drop the QUIT, and the others would see it drop.
TEST_F(IrcClientTest, AClientGivenUpInAChannelClosesOnlyAfterTheServerEndsTheLink) {
  InRoom();
  // A line the client has not read yet is waiting when it is given up.
  Socket()->incoming = ":bob!u@h PRIVMSG #room :hi\r\n";
  ScriptedTransport::closedAfterThePeer = false;
  delete client;
  client = nullptr;
  EXPECT_TRUE(ScriptedTransport::closedAfterThePeer);
}

// A server that never ends the link holds the client a second at most.
TEST_F(IrcClientTest, AServerThatNeverEndsTheLinkHoldsAGivenUpClientASecondAtMost) {
  InRoom();
  Socket()->sendLimit = 0;  // nothing the client sends gets out, so no QUIT arrives
  ScriptedTransport::closedAfterThePeer = true;
  const auto start = std::chrono::steady_clock::now();
  delete client;
  client = nullptr;
  const auto waited =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  EXPECT_FALSE(ScriptedTransport::closedAfterThePeer);
  EXPECT_LT(waited, 1500);
}

TEST_F(IrcClientTest, ErrorRepliesRaiseIrcLostInAnyState) {
  for (const char* reply : {":irc.test 403 ip42 #x :No such channel", ":irc.test 422 ip42 :MOTD File is missing"}) {
    TearDown();
    SetUp();
    Start();
    Connect();
    Socket()->Deliver(std::string(reply) + "\r\n");
    EXPECT_EQ(Step(), ERR_IRC_LOST) << reply;
  }
}

// Two members behind one address have the same default nickname: the
// second one's registration goes on under another nickname, and only when
// eight more are taken too is the game server out of reach.
TEST_F(IrcClientTest, ANicknameInUseAtRegistrationTriesAnotherOne) {
  const std::string inUse = ":irc.test 433 * ip42 :Nickname is already in use\r\n";
  Start();
  Connect();
  Socket()->TakeLines();
  Socket()->Deliver(inUse);
  ASSERT_EQ(Step(), 0);
  EXPECT_EQ(Socket()->TakeLines(), Lines{"NICK ip42_2"});
  Socket()->Deliver(":irc.test 001 ip42_2 :Welcome\r\n:irc.test 255 ip42_2 :I have 2 clients\r\n");
  ASSERT_EQ(Step(), 0);
  EXPECT_EQ(client->GetState(), IrcClient::kRegistered);
  EXPECT_STREQ(client->GetNick(), "ip42_2");
  // The channel's own lines are told by the nickname taken.
  Post(EventArgs::MakeIrcJoin("127.0.0.1", 6667, "room"));
  ASSERT_EQ(Step(), 0);
  Socket()->Deliver(":ip42_2!u@127.0.0.1 JOIN :#room\r\n");
  ASSERT_EQ(Step(), 0);
  EXPECT_EQ(client->GetState(), IrcClient::kInChannel);
  // In a channel the reply is no answer to a registration: the link is lost.
  Socket()->Deliver(inUse);
  EXPECT_EQ(Step(), ERR_IRC_LOST);

  TearDown();
  SetUp();
  Start();
  Connect();
  Socket()->TakeLines();
  for (int variant = 2; variant <= 9; ++variant) {
    Socket()->Deliver(inUse);
    ASSERT_EQ(Step(), 0) << variant;
    EXPECT_EQ(Socket()->TakeLines(), Lines{"NICK ip42_" + std::to_string(variant)});
  }
  Socket()->Deliver(inUse);
  EXPECT_EQ(Step(), ERR_IRC_LOST);
}

TEST_F(IrcClientTest, OwnKickRaisesWhileAnotherUsersKickIsPassedOn) {
  Start();
  Register("127.0.0.1", 6667);
  Post(EventArgs::MakeIrcJoin("127.0.0.1", 6667, "room"));
  ASSERT_EQ(Step(), 0);
  JoinSeen("room");
  Socket()->Deliver(":op!u@h KICK #room other :bye\r\n");
  ASSERT_EQ(Step(), 0);
  ASSERT_EQ(Step(), 0);
  const Msg* kick = parent.Last(ET_IrcEvent);
  ASSERT_NE(kick, nullptr);
  EXPECT_EQ(EventArgs::IrcEventKindOf(*kick), EventArgs::IRC_KICK);
  Socket()->Deliver(":op!u@h KICK #room ip42 :bye\r\n");
  EXPECT_EQ(Step(), ERR_IRC_LOST);
}

TEST_F(IrcClientTest, SocketClosingOutsideAQuitRaisesIrcLost) {
  Start();
  Register("127.0.0.1", 6667);
  Socket()->PeerClosed();
  EXPECT_EQ(Step(), ERR_IRC_LOST);
}

TEST_F(IrcClientTest, AStalledTransitionTimesOutAfterSixtySeconds) {
  static uint32_t now = 1000;
  xSetTickSource([] { return now; });
  Start();
  Post(EventArgs::MakeIrcConnect("127.0.0.1", 6667));
  ASSERT_EQ(Step(), 0);
  now += 59000;
  EXPECT_EQ(Step(), 0);
  now += 2000;
  EXPECT_EQ(Step(), ERR_IRC_LOST);
  xSetTickSource(nullptr);
}

TEST_F(IrcClientTest, APingAnswersAndEndsTheStepsReading) {
  InRoom();
  size_t before = parent.received.size();
  Socket()->Deliver("PING :irc.test\r\n:bob!u@h PRIVMSG #room :hi\r\n");
  ASSERT_EQ(Step(), 0);
  EXPECT_EQ(Socket()->TakeLines(), Lines{"PONG :irc.test"});
  ASSERT_EQ(Step(), 0);
  ASSERT_EQ(Step(), 0);
  EXPECT_GT(parent.received.size(), before);
  EXPECT_EQ(EventArgs::IrcEventKindOf(*parent.Last(ET_IrcEvent)), EventArgs::IRC_CHANNEL_TEXT);
}

TEST_F(IrcClientTest, ABurstOfLinesNeverOverflowsTheParentsQueue) {
  Start();
  Register("127.0.0.1", 6667);
  Post(EventArgs::MakeIrcJoin("127.0.0.1", 6667, "room"));
  ASSERT_EQ(Step(), 0);
  JoinSeen("room");
  ASSERT_EQ(Step(), 0);
  std::string burst;
  for (int i = 0; i < 400; ++i) burst += ":bob!u@h PRIVMSG #room :line " + std::to_string(i) + "\r\n";
  Socket()->Deliver(burst);
  size_t before = parent.received.size();
  for (int i = 0; i < 10; ++i) ASSERT_EQ(Step(), 0);
  EXPECT_EQ(parent.received.size() - before, 400u);
  EXPECT_STREQ(parent.received.back().GetParamText(2), "line 399");
}

// A private chat to a player who has just left (401), a line the channel
// refuses (404) or a nickname that is gone (406) concerns that line only: the
// parent hears of it as a reply and the connection stays.
TEST_F(IrcClientTest, RepliesAboutOneTargetArePostedWithoutARaise) {
  Start();
  Register("127.0.0.1", 6667);
  Socket()->Deliver(":irc.test 401 ip42 gone :No such nick\r\n");
  ASSERT_EQ(Step(), 0);
  Post(EventArgs::MakeIrcJoin("127.0.0.1", 6667, "room"));
  ASSERT_EQ(Step(), 0);
  JoinSeen("room");
  ASSERT_EQ(client->GetState(), IrcClient::kInChannel);
  parent.received.clear();
  Socket()->Deliver(
      ":irc.test 401 ip42 gone :No such nick\r\n:irc.test 404 ip42 #room :Cannot send to channel\r\n"
      ":irc.test 406 ip42 gone :There was no such nickname\r\n");
  ASSERT_EQ(Step(), 0);
  ASSERT_EQ(Step(), 0);
  std::vector<int32_t> numbers;
  for (const Msg& m : parent.received)
    if (m.GetCode() == ET_IrcEvent && EventArgs::IrcEventKindOf(m) == EventArgs::IRC_REPLY)
      numbers.push_back(m.GetParamLong(2));
  EXPECT_EQ(numbers, (std::vector<int32_t>{401, 404, 406}));
  EXPECT_EQ(client->GetState(), IrcClient::kInChannel);
  Socket()->Deliver(":irc.test 482 ip42 #room :You're not channel operator\r\n");
  EXPECT_EQ(Step(), ERR_IRC_LOST);  // every other error reply still ends it
}

uint32_t chatNow = 0;

// A burst of chat goes out five lines at once, then one line every 2 s, in
// order; game commands pass the waiting chat at once; leaving the channel
// drops what still waits.
TEST_F(IrcClientTest, ChatIsPacedAndCommandsAreNeverHeldBehindIt) {
  chatNow = 1000;
  xSetTickSource([] { return chatNow; });
  TearDown();
  SetUp();  // the pacer starts on the stepped clock
  Start();
  Post(EventArgs::MakeIrcJoin("127.0.0.1", 6667, "room"));
  ASSERT_EQ(Step(), 0);
  Socket()->Connected();
  ASSERT_EQ(Step(), 0);
  Socket()->Deliver(":irc.test 255 ip42 :I have 1 clients\r\n");
  ASSERT_EQ(Step(), 0);
  ASSERT_EQ(Step(), 0);
  JoinSeen("room");
  Socket()->TakeLines();

  for (int i = 1; i <= 8; ++i) {
    std::string text = "chat \"line " + std::to_string(i) + "\"";
    Post(i % 2 ? EventArgs::MakeIrcSay(text.c_str()) : EventArgs::MakeIrcChatWhisper("ann", text.c_str()));
  }
  Post(EventArgs::MakeIrcWhisper("zbot", "response 1 2 \"x\""));
  ASSERT_EQ(Step(), 0);
  EXPECT_EQ(Socket()->TakeLines(), (Lines{"PRIVMSG #room :chat \"line 1\"", "PRIVMSG ann :chat \"line 2\"",
                                          "PRIVMSG #room :chat \"line 3\"", "PRIVMSG ann :chat \"line 4\"",
                                          "PRIVMSG #room :chat \"line 5\"", "PRIVMSG zbot :response 1 2 \"x\""}));
  chatNow += 1999;
  ASSERT_EQ(Step(), 0);
  EXPECT_TRUE(Socket()->TakeLines().empty());
  chatNow += 1;
  ASSERT_EQ(Step(), 0);
  EXPECT_EQ(Socket()->TakeLines(), Lines{"PRIVMSG ann :chat \"line 6\""});
  chatNow += 4000;
  ASSERT_EQ(Step(), 0);
  EXPECT_EQ(Socket()->TakeLines(), (Lines{"PRIVMSG #room :chat \"line 7\"", "PRIVMSG ann :chat \"line 8\""}));

  // After a quiet while the whole burst is back.
  chatNow += 5 * ChatPacer::kIntervalMs;
  for (int i = 0; i < 6; ++i) Post(EventArgs::MakeIrcSay("chat \"again\""));
  ASSERT_EQ(Step(), 0);
  EXPECT_EQ(Socket()->TakeLines().size(), 5u);
  Post(Msg(ET_IrcPart));
  ASSERT_EQ(Step(), 0);
  EXPECT_EQ(Socket()->TakeLines(), Lines{"PART #room"});
  chatNow += 10 * ChatPacer::kIntervalMs;
  ASSERT_EQ(Step(), 0);
  EXPECT_TRUE(Socket()->TakeLines().empty());
  xSetTickSource(nullptr);
}

// The default nickname is "ip" and the local IPv4 address read as one number,
// its first byte the most significant: what a user sets in ZEV_LOCAL_IPV4 is
// what the nickname says. Each row runs in a fresh process, since the
// platform reads the variable once.
TEST(IrcClientNick, DefaultNickIsIpAndTheAddressAsOneNumber) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* address;
    const char* nick;
  } cases[] = {
      {"127.0.0.1", "ip2130706433"}, {"192.0.2.2", "ip3221225986"}, {"10.0.0.1", "ip167772161"},
      {"1.2.3.4", "ip16909060"},     {"0.0.0.9", "ip9"},           {"255.255.255.254", "ip4294967294"},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          setenv("ZEV_LOCAL_IPV4", c.address, 1);
          char nick[64];
          IrcClient::MakeDefaultNick(nick, sizeof nick);
          std::fprintf(stderr, "nick %s\n", nick);
          std::fflush(stderr);
          _exit(std::strcmp(nick, c.nick) == 0 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "")
        << c.address << " should give " << c.nick;
  }
}

TEST(IrcClientNick, TheOverrideIsAnAddressInNetworkOrder) {
  plat::setLocalIPv4Override(plat::inetAddress("192.168.1.2"));
  char nick[64];
  IrcClient::MakeDefaultNick(nick, sizeof nick);
  // 3232235778 has 10 digits: the whole number fits the 12 characters.
  EXPECT_STREQ(nick, "ip3232235778");
  plat::setLocalIPv4Override(0);
}

}  // namespace
