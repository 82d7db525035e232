/*
 * Lets a test play the lobby server, its bot and the player by turns. Two trees run side by side:
 * the chooser under parent, moved by Step, and the protocol master and player database under
 * client, moved by ClientStep. Settle moves both, and delivered lines and typed keys take effect
 * during its passes. SetUp builds the client tree, Open creates the chooser and answers its logon,
 * and tests use List, Keys and Enter after that. Rows, Captions and Sent read back what came of
 * it.
 */
#pragma once
// The room chooser against a scripted lobby: the widget fixture plus the
// protocol master and the player database of the game client, the IRC line
// of the network tests' scripted transport, and a dispatch record naming the
// lobby "lobby" on 127.0.0.1:6667 with its bot "zbot". Message boxes are
// answered OK and recorded.

#include <memory>
#include <string>
#include <vector>

#include "NetTestSupport.h"
#include "ScreenTestHost.h"
#include "WidgetFixture.h"
#include "game/core/GameClientServices.h"
#include "game/net/GameProtocol.h"
#include "game/net/PlayerDBService.h"
#include "game/screens/room/ChooseGameScreen.h"
#include "game/screens/widgets/ScrollingListBox.h"
#include "game/startup/DispatchInfo.h"
#include "plat/msgbox.h"

namespace widgettest {

// One room of the lobby's list as a test writes it.
struct LobbyRoom {
  // Tests fill these fields by position, as in {"Alpha", 1, "RUNNING", 3, 10}, so their order
  // matters. A filter of 1 puts the room among the clean ones, 0 among the adult ones.
  std::string name;
  int filter = 1;
  std::string mode = "RUNNING";
  int players = 3;
  int highScore = 10;
  int special = 0;
  std::string channel = "room";
};

class ChooserTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    plat::resetMessageBoxAutomation();
    // Queued ahead, because a box comes up in the middle of a step, where the test cannot reply.
    for (int i = 0; i < 20; ++i) plat::queueMessageBoxAnswer(plat::IDOK);
    services.SetNickname("Tester");
    // Read here, so a derived fixture has to set adult in its constructor; a test body runs too
    // late.
    services.SetAdult(adult);
    SetGameClientServices(&services);
    SetScreenHost(&host);
    InstallScriptedTransport();
    players = new PlayerDBService(&client, true);
    master = new GameProtocol(&client, true);
    master->Connect();
    players->Attach(*master);
    Msg start(ET_Start);
    client.PostEvent(players, start);
    client.PostEvent(master, start);
    ClientStep(3);
    GameListServerInfo& lobby = dispatch.gameListServers[0];
    std::snprintf(lobby.serverName, sizeof lobby.serverName, "127.0.0.1");
    lobby.port = 6667;
    lobby.channelName = "lobby";
    lobby.botNickname = "zbot";
    dispatch.gameListServerCount = 1;
    ResetChooserWelcome();
  }
  void TearDown() override {
    // The chooser goes first, while the client tree, the services and the screen host it was
    // opened with still stand.
    chooser.reset();
    delete players;
    delete master;
    PlayerDBService::Clear();
    SetScreenHost(nullptr);
    SetGameClientServices(nullptr);
    SetLineTransportFactory(nullptr);
    plat::resetMessageBoxAutomation();
    WidgetTest::TearDown();
  }
  void ClientStep(int n = 1) {
    // A failed ASSERT leaves only this helper; the calling test goes on.
    for (int i = 0; i < n; ++i) ASSERT_EQ(xGuard([&] { client.execute(); }), 0);
  }
  // Both trees step, with the clock.
  void Settle(int passes = 10, uint32_t ms = 33) {
    for (int i = 0; i < passes; ++i) {
      Step(1, ms);
      ClientStep();
    }
  }
  ScriptedTransport* Socket() { return ScriptedTransport::last; }
  std::string Own() { return master->GetOwnNick(); }
  void Bot(const std::string& command) {
    Socket()->Deliver(":zbot!b@127.0.0.1 PRIVMSG " + Own() + " :" + command + "\r\n");
  }
  std::vector<std::string> Sent() { return Socket()->TakeLines(); }

  // Opens the chooser and lets it log on to the lobby.
  void Open() {
    chooser = std::make_unique<ChooseGameScreen>(parent.get());
    ASSERT_EQ(xGuard([&] { chooser->Setup(1000); }), 0);
    chooser->SetActive(0);
    Msg start = EventArgs::MakePointer(ET_Start, &dispatch);
    parent->PostEvent(chooser.get(), start);
    // Waits at most 200 passes, 6600 ms, and stops as soon as ET_Started has come.
    for (int i = 0; i < 200 && !parent->Count(ET_Started); ++i) Settle(1);
    ASSERT_TRUE(parent->Count(ET_Started));
    Settle(3);
    ASSERT_NE(Socket(), nullptr);
    // The answers follow the order of a logon: connection, numeric 255, the echo of the own JOIN,
    // then the bot's logon_now and logon_accepted. The passes between them let the client tree
    // handle one answer before the next arrives.
    Socket()->Connected();
    Settle(2);
    Socket()->Deliver(":irc.test 255 " + Own() + " :I have 2 clients\r\n");
    Settle(2);
    Socket()->Deliver(":" + Own() + "!u@h JOIN :#lobby\r\n");
    Settle(2);
    Bot("logon_now 12345 \"welcome\"");
    Settle(3);
    Bot("logon_accepted a b 7 1");
    Settle(3);
    ASSERT_TRUE(chooser->IsLobbyLoggedOn());
  }
  static std::string Item(int index, const LobbyRoom& r) {
    return "list_item bot " + std::to_string(index) + " \"" + r.name + "\" \"\" 127.0.0.1 6667 \"\" " + r.channel +
           " \"\" zbot " + std::to_string(r.filter) + " \"" + r.mode + "\" " + std::to_string(r.players) + " " +
           std::to_string(r.highScore) + " 0 " + std::to_string(r.special);
  }
  void List(const std::vector<LobbyRoom>& rooms, bool end = true) {
    Bot("start_list bot " + std::to_string(rooms.size()));
    for (size_t i = 0; i < rooms.size(); ++i) Bot(Item(static_cast<int>(i), rooms[i]));
    // Without end_list the list counts as still arriving; a test can send it later through Bot.
    if (end) Bot("end_list bot");
    Settle(5);
  }
  void Keys(const std::string& text) {
    Type(text);
    // Two passes for each character and four more: "Bob" gets 10 passes, 330 ms.
    Settle(static_cast<int>(text.size()) * 2 + 4);
  }
  void Enter() {
    Key(plat::VK_RETURN);
    Settle(4);
  }
  // The rows of the list box: name and players columns.
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    ScrollingListBox* list = chooser->List();
    // Column 2 is left out. A dead room reads "Closed|0|  Unavailable|marked"; the two blanks
    // belong to the cell.
    for (int r = 0; r < list->GetRowCount(); ++r)
      rows.push_back(std::string(list->GetCell(r, 0)) + "|" + list->GetCell(r, 1) + "|" + list->GetCell(r, 3) +
                     (list->IsRowMarked(r) ? "|marked" : ""));
    return rows;
  }
  std::vector<std::string> Captions() {
    std::vector<std::string> out;
    for (const plat::MessageBoxRecord& b : plat::recordedMessageBoxes()) out.push_back(b.caption);
    return out;
  }

  int16_t adult = 1;
  // ET_Start hands the chooser a pointer to this, so it has to outlive the chooser.
  DispatchInfo dispatch;
  GameClientServices services;
  TestHost host;
  ::Recorder client{nullptr};
  // Owned by the fixture through plain pointers; TearDown deletes both while client, their parent,
  // still exists.
  PlayerDBService* players = nullptr;
  GameProtocol* master = nullptr;
  std::unique_ptr<ChooseGameScreen> chooser;
};

}  // namespace widgettest
