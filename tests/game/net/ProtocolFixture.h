/*
 * Builds a small client out of real protocol objects and plays the server's side of the talk by
 * hand. SetUp makes a master protocol and a player table under the recorder "client", and a proxy
 * under "screen"; tests post events, run the queue with Step and feed server lines through the
 * newest scripted socket. The entry helpers build on each other: EnterRoom reaches the channel,
 * LogOn calls it and answers the logon, JoinGame calls LogOn and starts a round. Each ends by
 * dropping the lines sent so far, so a test reads just what its own actions caused.
 */
#pragma once
// A game client stand-in with the protocol master, the player database and
// one screen with its proxy, over a scripted IRC server whose bot is "zbot".

#include <cstring>
#include <string>
#include <vector>

#include "NetTestSupport.h"
#include "duvo/core/EventArgs.h"
#include "game/core/GameClientServices.h"
#include "game/net/GameProtocol.h"
#include "game/net/GameRoomRecord.h"
#include "game/net/IrcClient.h"
#include "game/net/LineConnection.h"
#include "game/net/PlayerDBService.h"

class ProtocolFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallScriptedTransport();
    services.SetNickname("Al\"ice");
    services.SetUserId(77);
    services.SetVersion(1, 2, 3, 4);
    SetGameClientServices(&services);
    players = new PlayerDBService(&client, true);
    master = new GameProtocol(&client, true);
    master->Connect();
    // The table needs a living master to attach to, so this comes after the master is made and
    // connected.
    players->Attach(*master);
    proxy = new GameProtocol(&screen, false);
    Msg start(ET_Start);
    screen.PostEvent(proxy, start);
    client.PostEvent(players, start);
  }
  void TearDown() override {
    delete proxy;
    delete players;
    delete master;
    SetGameClientServices(nullptr);
    SetLineTransportFactory(nullptr);
    // The pending error is global and would otherwise carry over into the next test.
    PendingSocketError = 0;
  }
  // Runs up to n rounds of the client's queue and stops at the first raised error, returning its
  // code; 0 means that all n rounds ran.
  int16_t Step(int n = 1) {
    int16_t code = 0;
    for (int i = 0; i < n && code == 0; ++i) code = Raised([&] { client.execute(); });
    return code;
  }
  ScriptedTransport* Socket() { return ScriptedTransport::last; }
  std::string Own() { return master->GetOwnNick(); }
  // Needs a socket, so a room must have been entered first. The line is handed to the connection
  // at once, but tests call Step before they look at its effects.
  void Bot(const std::string& command) {
    Socket()->Deliver(":zbot!b@127.0.0.1 PRIVMSG " + Own() + " :" + command + "\r\n");
  }
  std::vector<std::string> Sent() { return Socket()->TakeLines(); }

  // Started, in the room's channel (state 5), waiting for the challenge.
  void EnterRoom() {
    Msg start(ET_Start);
    client.PostEvent(master, start);
    ASSERT_EQ(Step(3), 0);
    ASSERT_EQ(master->GetState(), GameProtocol::kReady);
    GameRoomRecord room;
    room.Clear();
    CopyRoomText(room.serverName, "127.0.0.1");
    room.port = 6667;
    CopyRoomText(room.channelName, "room");
    CopyRoomText(room.botNick, "zbot");
    CopyRoomText(room.roomName, "Test Room");
    Msg enter = EventArgs::MakeRecord(ET_EnterGameRoom, &room, sizeof room);
    // The request goes to the screen's proxy, yet the state checked below is the master's, so the
    // way from one to the other is covered too.
    screen.PostEvent(proxy, enter);
    ASSERT_EQ(Step(2), 0);
    Socket()->Connected();
    ASSERT_EQ(Step(2), 0);
    Socket()->Deliver(":irc.test 255 " + Own() + " :I have 2 clients\r\n");
    ASSERT_EQ(Step(2), 0);
    Socket()->Deliver(":" + Own() + "!u@h JOIN :#room\r\n");
    ASSERT_EQ(Step(2), 0);
    ASSERT_EQ(master->GetState(), GameProtocol::kJoined);
    Sent();
  }
  void LogOn() {
    EnterRoom();
    Bot("logon_now 12345 \"welcome\"");
    ASSERT_EQ(Step(3), 0);
    Sent();
    Bot("logon_accepted a b 7 1");
    ASSERT_EQ(Step(3), 0);
    ASSERT_EQ(master->GetState(), GameProtocol::kLoggedOn);
  }
  void JoinGame() {
    LogOn();
    Bot("current_state start_comp_round 2 60000 \"Sports\" 0 5");
    ASSERT_EQ(Step(3), 0);
    ASSERT_TRUE(master->IsGameJoined());
    Sent();
  }

  GameClientServices services;
  Recorder client;
  // Takes the address of client as its parent, so it must stay declared after it.
  Recorder screen{&client};
  PlayerDBService* players = nullptr;
  GameProtocol* master = nullptr;
  GameProtocol* proxy = nullptr;
};
