// The composition and voting rounds in a real window: the game's main
// window inside a shell window on a real X server (Xvfb, started and
// stopped here by its id), shown by the SDL2 backend, under the stand-in
// game room and a scripted room bot; xdotool types the answer and clicks a
// vote, as a player would, and the bot hears both. Skipped when Xvfb,
// xdotool or the SDL2 backend is missing.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "NetTestSupport.h"
#include "ScreensFixture.h"
#include "StandInRoom.h"
#include "XServer.h"
#include "duvo/gfx/MouseInput.h"
#include "duvo/gfx/xCanvasHost.h"
#include "game/core/GameClientServices.h"
#include "game/core/xKeyQueue.h"
#include "game/core/xPump.h"
#include "game/net/GameRoomRecord.h"
#include "game/net/PlayerDBService.h"
#include "game/screens/presentation/Backdrop.h"
#include "game/screens/presentation/KeyboardFocus.h"
#include "game/screens/sound/SoundEffectSet.h"
#include "game/screens/widgets/ButtonControl.h"
#include "game/screens/widgets/ButtonStyle.h"

namespace {

// Only the keyboard, the mouse and the window are real here. The room bot is played through
// ScriptedTransport: the test delivers its lines by hand and searches the lines the protocol sent,
// so the order of deliveries and passes below is the order of the conversation.
TEST(RealRound, APlayerTypesAnAnswerAndClicksAVote) {
  if (!zevtest::XServer::toolsPresent()) GTEST_SKIP() << "Xvfb, xdotool or import missing";
  zevtest::XServer x;
  ASSERT_TRUE(x.start());
  // The variable has to be set before the backend is asked for its name, because that name decides
  // between running and skipping.
  setenv("ZEV_DISPLAY", "sdl", 1);
  if (std::string(plat::activeDisplayBackend().name()) != "sdl") GTEST_SKIP() << "built without the SDL2 backend";

  screentest::GameData data;
  screentest::ChooseSound(false);
  plat::WindowClass wc;
  wc.className = "RealRoundShell";
  wc.windowProc = [](plat::HWND h, plat::UINT m, plat::WPARAM w, plat::LPARAM l) { return plat::defWindowProc(h, m, w, l); };
  ASSERT_NE(plat::registerClass(wc), 0);
  plat::HWND shell = plat::createWindow(0, "RealRoundShell", "shell", plat::WS_POPUP | plat::WS_VISIBLE, 0, 0, 640,
                                        480, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(shell, nullptr);
  xCanvasHost host;
  host.parent = shell;
  // The host must name the shell before master->Load below opens the game's main window, which is
  // placed inside that parent.
  xSetCanvasHost(host);
  GameClientServices services;
  services.SetNickname("Tester");
  SetGameClientServices(&services);
  InstallScriptedTransport();

  EventHandler root(nullptr);
  // Held by pointer so it can be destroyed at a chosen moment: after everything in the inner block
  // that draws or listens through it, yet before the shell window goes.
  auto master = std::make_unique<PictureLayer>(&root, 1);
  ASSERT_EQ(xGuard([&] {
              master->Load(-1, crectDefaultBounds, 0, nullptr);
              master->LoadFont("Fonts\\Zant____.ttf");
              master->LoadFont("Fonts\\Zantsb__.ttf");
            }),
            0);
  {
    MouseInput mouse(&root, true);
    KeyboardFocus focus(&root, 1);
    std::unique_ptr<SoundPlayer> sound(GetSoundPlayer(&root, 1));
    sound->Start();
    SoundEffectSet effects(&root, 1);
    effects.Attach();
    effects.PreloadAll();
    ::Recorder client;
    auto* players = new PlayerDBService(&client, true);
    auto* protocol = new GameProtocol(&client, true);
    protocol->Connect();
    players->Attach(*protocol);
    Backdrop backdrop(&root, 1);
    backdrop.Init(crectDefaultBounds, -100);
    auto room = std::make_unique<roundtest::StandInRoom>(&root);
    room->Build();
    // One turn of the game. The window messages are pumped first, then the two separate trees run:
    // root with the screens, client with the protocol and the player list. Leaving one out would
    // stall that half of the round.
    auto pass = [&] {
      xPumpMessage();
      root.execute();
      ASSERT_EQ(Raised([&] { client.execute(); }), 0);
    };
    // Runs a pass before each look at the condition, so whatever is waited for can make progress;
    // a plain wait would never see it change.
    auto until = [&](const std::function<bool()>& done, int ms) {
      return zevtest::waitUntil(
          [&] {
            pass();
            return done();
          },
          ms);
    };
    // Wraps a command as a private IRC message from zbot to the player's current nick, ended by CR
    // LF as the protocol requires. The nick is read anew on each call.
    auto bot = [&](const std::string& command) {
      ScriptedTransport::last->Deliver(":zbot!b@127.0.0.1 PRIVMSG " + std::string(protocol->GetOwnNick()) + " :" +
                                       command + "\r\n");
    };
    auto sentLine = [&](const std::string& text) {
      for (const std::string& line : ScriptedTransport::last->TakeLines())
        if (line.find(text) != std::string::npos) return true;
      return false;
    };

    // In the room, logged on, as the game client leaves it.
    Msg start(ET_Start);
    client.PostEvent(players, start);
    client.PostEvent(protocol, start);
    for (int i = 0; i < 3; ++i) pass();
    // The record is a plain block handed over by address and size, so it is cleared before its few
    // fields are filled. The channel name is given without the "#" that the JOIN line below
    // carries.
    GameRoomRecord record;
    record.Clear();
    CopyRoomText(record.serverName, "127.0.0.1");
    record.port = 6667;
    CopyRoomText(record.channelName, "room");
    CopyRoomText(record.botNick, "zbot");
    Msg enter = EventArgs::MakeRecord(ET_EnterGameRoom, &record, sizeof record);
    client.PostEvent(protocol, enter);
    for (int i = 0; i < 2; ++i) pass();
    ScriptedTransport::last->Connected();
    for (int i = 0; i < 2; ++i) pass();
    const std::string own = protocol->GetOwnNick();
    // The server's side of joining: a numeric reply first, then the JOIN echoed with the player's
    // own nick as sender, which is how IRC confirms a join. Passes between the steps let the
    // protocol answer each one before the next arrives.
    ScriptedTransport::last->Deliver(":irc.test 255 " + own + " :I have 2 clients\r\n");
    for (int i = 0; i < 2; ++i) pass();
    ScriptedTransport::last->Deliver(":" + own + "!u@h JOIN :#room\r\n");
    for (int i = 0; i < 2; ++i) pass();
    bot("logon_now 12345 \"welcome\"");
    for (int i = 0; i < 3; ++i) pass();
    bot("logon_accepted a b 7 1");
    for (int i = 0; i < 3; ++i) pass();
    bot("current_state start_comp_round 1 60000 \"Sports\" 0 5");
    bot("player add bob 5 \"Bob\"");
    ASSERT_TRUE(until([&] { return protocol->IsGameJoined(); }, 5000));

    ASSERT_TRUE(until([&] { return x.xdotool({"search", "--onlyvisible", "--name", "shell", "windowfocus", "--sync"}); },
                      5000));
    // xdotool gave the X focus to the shell; this moves the library's own focus on to the game's
    // window inside it, where the typing must arrive.
    plat::setFocus(GetMainWindowHandle());
    bot("start_comp_round 40000 30000 2 LBJ \"Sports\"");
    ASSERT_TRUE(until([&] { return std::string(room->composition->GetMessage()) == "Type your answer and press Enter"; },
                      20000));
    // The result is dropped on purpose: lines sent before the typing are taken away, so the search
    // below looks at what follows.
    ScriptedTransport::last->TakeLines();
    // Three words beginning with L, B and J, the letters sent in start_comp_round.
    ASSERT_TRUE(x.xdotool({"type", "--delay", "20", "Lazy big jumps"}));
    ASSERT_TRUE(x.xdotool({"key", "Return"}));
    // The 2 is the third number of the start_comp_round line, and the space before it keeps a
    // number such as 12 from matching.
    ASSERT_TRUE(until([&] { return sentLine(" 2 \"Lazy big jumps\""); }, 5000)) << "the answer reached the bot";
    // Finding the text at position 0 makes this a test of the beginning only; whatever follows the
    // colon is left open.
    EXPECT_EQ(std::string(room->composition->GetMessage()).rfind("Answer accepted: ", 0), 0u);

    bot("start_voting_round 40000 20000 2");
    bot("start_list answer 2");
    bot("list_item answer 0 bob \"Big bad wolf\"");
    bot("list_item answer 1 " + own + " \"Lazy big jumps\"");
    bot("end_list answer");
    ASSERT_TRUE(until([&] { return std::string(room->voting->GetMessage()) == "Choose your favorite"; }, 20000));
    // The row is looked up by bob's nick and not by list position, so the test doesn't depend on
    // how the panel orders the answers.
    const xRect r = room->voting->Panel()->RowButton(room->voting->Panel()->RowOf("bob"))->GetHitRect();
    // Clicks the middle of the button; a rectangle of 100..180 by 40..60 would give 140, 50. The
    // numbers are used unchanged as positions within the shell window.
    ASSERT_TRUE(x.xdotool({"search", "--onlyvisible", "--name", "shell", "mousemove", "--window", "%1",
                         std::to_string((r.left + r.right) / 2), std::to_string((r.top + r.bottom) / 2), "click", "1"}));
    ASSERT_TRUE(until([&] { return sentLine("PRIVMSG zbot :response vote bob 2"); }, 5000)) << "the vote reached the bot";
    EXPECT_STREQ(room->voting->GetMessage(), "Vote Accepted");

    // The room goes before the protocol and the player list, and both are deleted by hand while
    // client, the parent they were made with, still exists.
    room.reset();
    delete protocol;
    delete players;
    PlayerDBService::Clear();
  }
  ResetSoundVariant();
  // services is a local of this test, so the global pointer to it is cleared before it goes out of
  // scope.
  SetGameClientServices(nullptr);
  SetLineTransportFactory(nullptr);
  DestroyButtonStyles();
  master.reset();
  plat::destroyWindow(shell);
  xSetCanvasHost(xCanvasHost{});
}

}  // namespace
