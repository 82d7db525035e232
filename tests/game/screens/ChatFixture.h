#pragma once
// The chat box in a room of a scripted IRC server: the widget fixture plus
// the protocol master and the player database logged on to "#room" whose bot
// is "zbot" (the scripted transport of the network tests), a screen host
// that routes typed commands back to the chat box as the game room does,
// and a private folder as the game's folder for the log file.

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "NetTestSupport.h"
#include "ScreenTestHost.h"
#include "WidgetFixture.h"
#include "duvo/core/xCurrentFolder.h"
#include "game/core/GameClientServices.h"
#include "game/net/GameProtocol.h"
#include "game/net/GameRoomRecord.h"
#include "game/net/GameStatistics.h"
#include "game/net/PlayerDBService.h"
#include "game/net/WordFilter.h"
#include "game/net/WordFilterSrfSource.h"
#include "game/screens/room/ChatBox.h"
#include "game/screens/room/ChatInputLine.h"
#include "game/screens/widgets/FadingTextList.h"
#include "plat/tempdir.h"

namespace widgettest {

// Hands ET_ChatCommand to the chat box at once and keeps every command.
class CommandRouter : public EventHandler {
 public:
  CommandRouter() : EventHandler(nullptr) {}
  int HandleEvent(Msg& event) override {
    commands.push_back(event);
    if (event.GetCode() == ET_ChatCommand && box) SendEvent(box, event);
    return 0;
  }
  ChatBox* box = nullptr;
  std::vector<Msg> commands;
};

class ChatTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    folder = plat::tempFolder() + "chat-" + std::to_string(getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::create_directories(folder);
    xSetCurrentFolder(folder.c_str());
    services.SetNickname("Tester");
    services.SetClientIniPath((folder + "/Zant.ini").c_str());
    SetGameClientServices(&services);
    host.commands = &router;
    SetScreenHost(&host);
    InstallScriptedTransport();
    players = new PlayerDBService(&client, true);
    master = new GameProtocol(&client, true);
    master->Connect();
    players->Attach(*master);
    stats = new GameStatistics(&client, true);
    Msg start(ET_Start);
    client.PostEvent(players, start);
  }
  void TearDown() override {
    box.reset();
    delete stats;
    delete players;
    delete master;
    PlayerDBService::Clear();
    SetScreenHost(nullptr);
    SetGameClientServices(nullptr);
    SetLineTransportFactory(nullptr);
    WordFilter::Clear();
    xSetCurrentFolder("");
    std::filesystem::remove_all(folder);
    WidgetTest::TearDown();
  }
  void ClientStep(int n = 1) {
    for (int i = 0; i < n; ++i) ASSERT_EQ(Raised([&] { client.execute(); }), 0);
  }
  // Both sides step (33 ms each) until the condition holds; false after `limit` passes.
  bool RunUntil(const std::function<bool()>& done, int limit = 1500) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      Step(1);
      ClientStep();
    }
    return done();
  }
  ScriptedTransport* Socket() { return ScriptedTransport::last; }
  std::string Own() { return master->GetOwnNick(); }
  void Bot(const std::string& command) {
    Socket()->Deliver(":zbot!b@127.0.0.1 PRIVMSG " + Own() + " :" + command + "\r\n");
  }
  void Channel(const std::string& nick, const std::string& command) {
    Socket()->Deliver(":" + nick + "!u@h PRIVMSG #room :" + command + "\r\n");
  }
  std::vector<std::string> Sent() { return Socket()->TakeLines(); }

  // In the room, logged on, with the player's own record and `others`.
  void LogOn(int16_t filtered = 0) {
    Msg start(ET_Start);
    client.PostEvent(master, start);
    ClientStep(3);
    GameRoomRecord room;
    room.Clear();
    CopyRoomText(room.serverName, "127.0.0.1");
    room.port = 6667;
    CopyRoomText(room.channelName, "room");
    CopyRoomText(room.botNick, "zbot");
    CopyRoomText(room.roomName, "Test Room");
    room.languageFilter = filtered;
    Msg enter = EventArgs::MakeRecord(ET_EnterGameRoom, &room, sizeof room);
    client.PostEvent(master, enter);
    ClientStep(2);
    Socket()->Connected();
    ClientStep(2);
    Socket()->Deliver(":irc.test 255 " + Own() + " :I have 2 clients\r\n");
    ClientStep(2);
    Socket()->Deliver(":" + Own() + "!u@h JOIN :#room\r\n");
    ClientStep(2);
    Bot("logon_now 12345 \"welcome\"");
    ClientStep(3);
    Bot("logon_accepted a b 7 1");
    ClientStep(3);
    ASSERT_EQ(master->GetState(), GameProtocol::kLoggedOn);
    Bot("current_state start_comp_round 2 60000 \"Sports\" 0 5");
    ClientStep(3);
    ASSERT_TRUE(master->IsGameJoined());
    Sent();
  }
  void OpenChat() {
    box = std::make_unique<ChatBox>(parent.get());
    box->Setup(100);
    router.box = box.get();
    host.SetChatBox(box.get());
    parent->SendEventCode(box.get(), ET_Start);
    ASSERT_TRUE(UntilEvent(ET_Started));
    Step(4);
    parent->Clear();
  }
  // Both sides step until the typed keys and whatever they send are through.
  void Settle(int passes = 30) {
    for (int i = 0; i < passes; ++i) {
      Step(1, 0);
      ClientStep();
    }
  }
  void Say(const std::string& text) {
    Type(text);
    Key(plat::VK_RETURN);
    Settle();
  }
  // The history's rows that are not empty, oldest first.
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    FadingTextList* h = box->History();
    for (int r = 0; r < h->GetCapacity(); ++r)
      if (*h->GetCell(r, 0)) rows.push_back(h->GetCell(r, 0));
    return rows;
  }
  // The last line added, its wrapped rows joined again (continuation rows
  // start with five blanks).
  std::string LastRow() {
    auto rows = Rows();
    std::string line;
    while (!rows.empty()) {
      const std::string row = rows.back();
      rows.pop_back();
      const bool continuation = row.rfind("     ", 0) == 0;
      line = (continuation ? row.substr(5) : row) + line;
      if (!continuation) break;
    }
    return line;
  }
  // The fade's end colour is the row's own colour.
  xColor LastRowColour() {
    FadingTextList* h = box->History();
    Step(1, 6000);
    int row = h->GetCapacity() - 1;
    while (row > 0 && std::string(h->GetCell(row, 0)).rfind("     ", 0) == 0) --row;
    return h->GetCellColour(row * h->GetColumns());
  }
  std::string LogText() {
    std::ifstream in(folder + "/ZantLog.txt", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::string folder;
  GameClientServices services;
  TestHost host;
  CommandRouter router;
  ::Recorder client;
  PlayerDBService* players = nullptr;
  GameProtocol* master = nullptr;
  GameStatistics* stats = nullptr;
  std::unique_ptr<ChatBox> box;
};

}  // namespace widgettest
