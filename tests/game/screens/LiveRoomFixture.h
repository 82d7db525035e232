#pragma once
// The game's side of a room on a real InspIRCd with the testbed's room bot
// (both on the loopback, started and stopped here by their ids): the
// widget fixture on the real clock, the protocol master, the player
// database and the statistics, logged on to "#room" whose bot is "zbot" by
// EnterRoom, and a second player who logs on like the game does.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "BotIrcConnection.h"
#include "IrcServerFixture.h"
#include "LiveGameObjects.h"
#include "NetTestSupport.h"
#include "ScreenTestHost.h"
#include "WidgetFixture.h"
#include "duvo/core/EventArgs.h"
#include "duvo/core/xClock.h"
#include "duvo/core/xCurrentFolder.h"
#include "game/core/GameClientServices.h"
#include "game/net/GameProtocol.h"
#include "game/net/GameRoomRecord.h"
#include "game/net/GameStatistics.h"
#include "game/net/LogonChallengeResponse.h"
#include "game/net/PlayerDBService.h"
#include "game/screens/presentation/ScreenHost.h"
#include "game/screens/room/ChatBox.h"
#include "game/screens/widgets/FadingTextList.h"
#include "plat/socket.h"

namespace livetest {

// A second player in the room: a plain IRC connection that logs on to the
// bot like the game does.
class OtherPlayer {
 public:
  bool Join(uint16_t port, const std::string& nick, const std::string& name) {
    if (!irc.Connect("127.0.0.1", port)) return false;
    irc.Send("NICK " + nick);
    irc.Send("USER " + nick + " * * :" + nick);
    return WaitFor([&](const bot::IrcLine& line) {
      if (line.command == "001") irc.Send("JOIN #room");
      if (line.command != "PRIVMSG" || line.params.size() < 2) return false;
      const std::string& text = line.params[1];
      if (text.rfind("logon_now ", 0) == 0) {
        const uint32_t challenge = static_cast<uint32_t>(std::stoul(text.substr(10, text.find(' ', 10) - 10)));
        irc.Send("PRIVMSG zbot :logon \"" + name + "\" " + std::to_string(LogonChallengeResponse(challenge)) +
                 " 1 0 0 0 1 1 err W 1");
      }
      if (text.rfind("logon_accepted", 0) == 0) {
        irc.Send("PRIVMSG zbot :start_play");
        return true;
      }
      return false;
    });
  }
  // Reads lines until one satisfies `done` (at most 10 s); every line is kept.
  template <class Done>
  bool WaitFor(Done done, int ms = 10000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < deadline) {
      std::vector<std::string> lines;
      if (!irc.Poll(20, &lines)) return false;
      for (const std::string& l : lines) {
        heard.push_back(l);
        if (done(bot::ParseIrcLine(l))) return true;
      }
    }
    return false;
  }
  bool Heard(const std::string& text) const {
    for (const std::string& l : heard)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  bot::BotIrcConnection irc;
  std::vector<std::string> heard;
};

class LiveRoom : public widgettest::WidgetTest, protected LiveGameObjects {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    // Real sockets and timers: the library clock is the real one here.
    xSetTickSource(nullptr);
    plat::setLocalIPv4Override(plat::inetAddress("127.0.0.1"));
    std::string error;
    if (!server.Start(IrcServer::kInspIRCd, PrivateFolder(FolderName()), &error)) GTEST_SKIP() << error;
    std::vector<std::string> args = {ZEV_ROOM_BOT, "--port", std::to_string(server.Port())};
    for (const std::string& a : BotOptions()) args.push_back(a);
    ASSERT_TRUE(bot.Start(args, server.Folder() + "/bot.log"));
    ASSERT_TRUE(RunUntil(
        [&] {
          std::ifstream log(server.Folder() + "/bot.log");
          std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
          return text.find("zev_room_bot: ready") != std::string::npos;
        },
        [] {}, 15000));
    folder = server.Folder() + "/game";
    std::filesystem::create_directories(folder);
    xSetCurrentFolder(folder.c_str());
    services.SetNickname("Tester");
    services.SetVersion(1, 0, 0, 7);
    SetGameClientServices(&services);
    host.commands = &router;
    SetScreenHost(&host);
    StartGameObjects(&client, &screenSide);
  }
  virtual const char* FolderName() { return "chat"; }
  // The bot's options beyond its port.
  virtual std::vector<std::string> BotOptions() { return {"--start-delay", "600000"}; }
  void TearDown() override {
    box.reset();
    DeleteGameObjects();
    PlayerDBService::Clear();
    SetScreenHost(nullptr);
    SetGameClientServices(nullptr);
    xSetCurrentFolder("");
    bot.Stop();
    server.Stop();
    if (!HasFailure() && !server.Folder().empty()) std::filesystem::remove_all(server.Folder());
    plat::setLocalIPv4Override(0);
    WidgetTest::TearDown();
  }
  // One pass of the game thread: its pump (keys, mouse, the sockets'
  // notices), the screens' tree and the game client's objects.
  void Pass() {
    plat::waitForMessage(5);
    xPumpMessage();
    root.execute();
    const int16_t code = Raised([&] { client.execute(); });
    if (code && !raised) raised = code;
  }
  bool Until(const std::function<bool()>& done, int ms = 20000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done() && raised == 0) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Pass();
    }
    return raised == 0;
  }
  bool HasRow(const std::string& text) {
    FadingTextList* h = box->History();
    std::string all;
    for (int r = 0; r < h->GetCapacity(); ++r) {
      const std::string row = h->GetCell(r, 0);
      all += row.rfind("     ", 0) == 0 ? row.substr(5) : "\n" + row;
    }
    return all.find("\n" + text) != std::string::npos;
  }

  // Logged on to the room and playing: the bot's current_state has come.
  bool EnterRoom() {
    if (!Until([&] { return client.Has(ET_Started); })) return false;
    GameRoomRecord room;
    room.Clear();
    CopyRoomText(room.serverName, "127.0.0.1");
    room.port = server.Port();
    CopyRoomText(room.channelName, "room");
    CopyRoomText(room.botNick, "zbot");
    CopyRoomText(room.roomName, "Test Room");
    Msg enter = EventArgs::MakeRecord(ET_EnterGameRoom, &room, sizeof room);
    screenSide.PostEvent(proxy, enter);
    if (!Until([&] { return screenSide.Has(ET_LogOntoGameRoomDone); })) return false;
    Msg play(ET_StartPlay);
    screenSide.PostEvent(proxy, play);
    return Until([&] { return master->IsGameJoined(); });
  }
  void Say(const std::string& text) {
    Type(text);
    Key(plat::VK_RETURN);
  }

  class Router : public EventHandler {
   public:
    Router() : EventHandler(nullptr) {}
    int HandleEvent(Msg& event) override {
      if (event.GetCode() == ET_ChatCommand && box) SendEvent(box, event);
      return 0;
    }
    ChatBox* box = nullptr;
  };

  IrcServer server;
  SpawnedProcess bot;
  std::string folder;
  GameClientServices services;
  widgettest::TestHost host;
  Router router;
  ::Recorder client;
  ::Recorder screenSide{&client};
  std::unique_ptr<ChatBox> box;
  int16_t raised = 0;
};

}  // namespace livetest
