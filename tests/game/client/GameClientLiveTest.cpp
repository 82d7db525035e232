// The game client through its start states, hosted as the shell hosts it:
// Zantor.so from a folder of its own downloads its dispatch file and data
// updates from nginx on the loopback, logs on to the lobby of one of two
// linked InspIRCd servers, lets the player (keys posted to the game thread)
// choose a room, logs onto it and plays in it; it leaves the game through
// the control panel, and comes back to the room chooser after losing the
// room's server.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "GameTestbed.h"
#include "ParentWindow.h"
#include "game/core/ClientDLL.h"
#include "plat/display.h"
#include "plat/keys.h"
#include "plat/messages.h"
#include "plat/module.h"
#include "plat/msgbox.h"
#include "plat/queue.h"
#include "plat/waveout.h"

namespace {

const char* queryValue(const char* name) {
  std::string key = name;
  if (key == "age") return "30";
  if (key == "userid") return "4242";
  return "";
}
uint32_t transformValue(uint32_t value) { return value; }

class GameClientLive : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::setVirtualDisplay(plat::DisplayMode{1024, 768, 32});
    plat::resetMessageBoxAutomation();
  }
  // The library stays loaded once loaded, as the shell keeps it: the sound
  // mixer's state (duvo/media/xMixerDevice.cpp) is made once for the process
  // and never freed, so an unload after a game would leave it unreferenced.
  void TearDown() override {
    if (stop_) stop_();
    plat::resetMessageBoxAutomation();
  }
  void Load(GameTestbed& testbed) {
    std::string error;
    module_ = plat::loadModule(testbed.LibraryPath(), &error);
    ASSERT_NE(module_, nullptr) << error;
    start_ = reinterpret_cast<ClientDLLstartProc>(plat::getProcAddress(module_, "ClientDLLstart"));
    stop_ = reinterpret_cast<ClientDLLstopProc>(plat::getProcAddress(module_, "ClientDLLstop"));
    ASSERT_NE(start_, nullptr);
    thread_ = start_(module_, parent_.hwnd(), 0, 0, 640, 480, "cert", 4, "Alice", &transformValue, &queryValue);
    ASSERT_NE(thread_, 0);
  }
  // Pumps this (the shell's) thread until `done`, at most `ms`.
  // The null sound device plays in real time meanwhile, as a real one does:
  // the game's voices end, and what waits for them goes on.
  bool Until(const std::function<bool()>& done, int ms = 30000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      plat::waitForMessage(10);
      const auto now = std::chrono::steady_clock::now();
      const auto played = std::chrono::duration_cast<std::chrono::milliseconds>(now - soundPlayedTo_).count();
      if (played > 0) {
        plat::advanceNullAudio(static_cast<plat::DWORD>(played));
        soundPlayedTo_ += std::chrono::milliseconds(played);
      }
      plat::MSG msg;
      while (plat::peekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE)) {
        if (msg.message == plat::WM_QUIT && msg.hwnd == parent_.hwnd()) quit_ = true;
        plat::dispatchMessage(&msg);
      }
    }
    return true;
  }
  // Forgets the end of an earlier game: its thread posted its WM_QUIT here
  // before it ended, so the quit is in this thread's queue already.
  void ForgetEarlierGames() {
    plat::MSG msg;
    while (plat::peekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE)) plat::dispatchMessage(&msg);
    quit_ = false;
  }
  // A key as the window system hands it to the game thread.
  void Key(char c) {
    ASSERT_TRUE(plat::postThreadMessage(static_cast<plat::ThreadId>(thread_), plat::WM_CHAR,
                                        static_cast<plat::WPARAM>(static_cast<unsigned char>(c)), 0));
  }
  void KeyDown(plat::UINT virtualKey) {
    ASSERT_TRUE(plat::postThreadMessage(static_cast<plat::ThreadId>(thread_), plat::WM_KEYDOWN, virtualKey, 0));
  }
  // The colour the player sees at (x, y) of the game's window (0x00RRGGBB).
  uint32_t Seen(int x, int y) {
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    if (!plat::readWindowPixels(parent_.hwnd(), &pixels, &w, &h) || x >= w || y >= h) return 0xFF000000u;
    return pixels[static_cast<size_t>(y) * w + x] & 0xFFFFFF;
  }
  // Pumps until every (x, y, colour) is what the player sees.
  bool UntilSeen(std::initializer_list<std::array<uint32_t, 3>> points, int ms = 30000) {
    return Until(
        [&] {
          for (const auto& p : points)
            if (Seen(static_cast<int>(p[0]), static_cast<int>(p[1])) != p[2]) return false;
          return true;
        },
        ms);
  }
  // Waits, pumping this thread, for the first box the game shows: the box
  // disables its owner, this thread's window, with a message this thread
  // must take first.
  bool WaitForBox(plat::MessageBoxRecord* box) {
    if (!Until([] { return !plat::recordedMessageBoxes().empty(); })) return false;
    *box = plat::recordedMessageBoxes().front();
    return true;
  }
  // Every box shown, for a failure's message.
  static std::string Boxes() {
    std::string out;
    for (const plat::MessageBoxRecord& b : plat::recordedMessageBoxes())
      out += "\nbox \"" + b.caption + "\": " + b.text + (b.open ? " (open)" : " (answered " + std::to_string(b.result) + ")");
    return out;
  }
  std::vector<std::string> Captions() {
    std::vector<std::string> out;
    for (const plat::MessageBoxRecord& b : plat::recordedMessageBoxes()) out.push_back(b.caption);
    return out;
  }
  // Once the chooser shows its options with Continue (the lobby's list is
  // in), the player takes "Linked Room" from the list: Let Me Choose,
  // Continue, down from "Full Room" to the second row, Continue. Each key
  // waits for what the one before it showed.
  void ChooseLinkedRoom(GameTestbed& testbed, int lobbyLogons) {
    ASSERT_TRUE(Until([&] { return GameTestbed::Count(testbed.LobbyBotLog(), "in #lobby") >= lobbyLogons; }))
        << testbed.LobbyBotLog();
    ASSERT_TRUE(UntilSeen({{kChooseForMe[0], kChooseForMe[1], kMarkerOn},
                           {kLetMeChoose[0], kLetMeChoose[1], kMarkerOff},
                           {kContinueFrame[0], kContinueFrame[1], kButtonFrame}}))
        << "the chooser's options with Continue";
    Key('L');
    ASSERT_TRUE(UntilSeen({{kLetMeChoose[0], kLetMeChoose[1], kMarkerOn}})) << "Let Me Choose a Room checked";
    Key('\r');
    ASSERT_TRUE(UntilSeen({{kListRow[0], kListRow[1], kSelectedRow}, {kListRow[0], kListRow[1] + 16, kEmptyList}}))
        << "the room list, its first row selected";
    KeyDown(plat::VK_DOWN);
    ASSERT_TRUE(UntilSeen({{kListRow[0], kListRow[1], kEmptyList}, {kListRow[0], kListRow[1] + 16, kSelectedRow}}))
        << "the second row selected";
    Key('\r');
  }
  // Once the room's bot has taken the logon and the instructions offer
  // their closing words, one press of the space bar skips them: the card
  // "Press spacebar to continue" goes at once, and once the host's last
  // words are spoken the bot has the player in its game.
  void SkipInstructions(GameTestbed& testbed, int logons = 1) {
    ASSERT_TRUE(Until([&] { return GameTestbed::Count(testbed.RoomBotLog(), "in #room2") >= logons; }))
        << testbed.RoomBotLog();
    ASSERT_TRUE(UntilSeen({{kSpacebarCard[0], kSpacebarCard[1], kCardColour}})) << "the instructions' closing card";
    const int playing = GameTestbed::Count(testbed.RoomBotLog(), "playing ");
    Key(' ');
    ASSERT_TRUE(Until([&] { return Seen(kSpacebarCard[0], kSpacebarCard[1]) != kCardColour; }, 5000))
        << "the card goes with the first press";
    ASSERT_TRUE(Until([&] { return GameTestbed::Count(testbed.RoomBotLog(), "playing ") > playing; }))
        << testbed.RoomBotLog();
  }

  // What the game's art shows (game window coordinates): the radio
  // markers of the chooser's room options at their centres (frame 31 on:
  // the red dot, 33 off: ivory), the off look of its Continue button, the room list's third column at its first row
  // (selected rows are navy, the empty list black), the instructions' card
  // "Press spacebar to continue" and the control panel's checked boxes.
  static constexpr int kChooseForMe[2] = {195, 150};
  static constexpr int kLetMeChoose[2] = {195, 190};
  static constexpr int kContinueFrame[2] = {471, 440};
  static constexpr int kListRow[2] = {320, 138};
  static constexpr int kSpacebarCard[2] = {140, 439};
  static constexpr uint32_t kMarkerOn = 0x993333, kMarkerOff = 0xFFFFCC, kButtonFrame = 0xDDDDDD;
  static constexpr uint32_t kSelectedRow = 0x000080, kEmptyList = 0x000000, kCardColour = 0x333333;
  static constexpr uint32_t kPanelCheck = 0x339933;

  ParentWindow parent_;
  std::chrono::steady_clock::time_point soundPlayedTo_ = std::chrono::steady_clock::now();
  plat::HMODULE module_ = nullptr;
  ClientDLLstartProc start_ = nullptr;
  ClientDLLstopProc stop_ = nullptr;
  int thread_ = 0;
  bool quit_ = false;
};

// From the start to a room on the other server of the network and a whole
// game there, then out through the control panel: the game ends quietly.
// (Instructions taken as read before the room's bot accepted the logon are
// the usual order here; they must not end the game with error 33.)
TEST_F(GameClientLive, ChoosesARoomOnTheOtherServerPlaysAndQuitsQuietly) {
  GameTestbed testbed("other-server");
  std::string error;
  ASSERT_TRUE(testbed.Start(false, &error)) << error;
  Load(testbed);
  ChooseLinkedRoom(testbed, 1);
  SkipInstructions(testbed);
  EXPECT_TRUE(Until([&] { return testbed.RoomBotLog().find("game over") != std::string::npos; }, 40000));
  Key(27);  // Esc: the control panel, its boxes checked as the settings are
  ASSERT_TRUE(UntilSeen({{385, 108, kPanelCheck}, {382, 151, kPanelCheck}, {385, 197, kPanelCheck}}))
      << "the control panel";
  Key('e');  // its Exit
  EXPECT_TRUE(Until([&] { return quit_; }, 20000));
  EXPECT_TRUE(Captions().empty());
  EXPECT_EQ(GameTestbed::Count(testbed.AccessLog(), "Dispatch.ini"), 1);
}

// The room's bot is on the second server; the second server goes in the
// middle of the game. A player who stayed on the lobby's server loses the
// bot with the link's split, one who moved to the room's server loses the
// server itself: both are asked as for a lost server, and OK brings the
// room chooser back, which logs on to the lobby again, without a second
// download of the dispatch file.
TEST_F(GameClientLive, LosingTheRoomsServerOrTheLinkAsksAndReturnsToTheRoomChooser) {
  struct Case {
    const char* name;
    bool roomOnFirst;
  } cases[] = {{"lost-link", true}, {"lost-server", false}};
  for (const Case& c : cases) {
    GameTestbed testbed(c.name);
    std::string error;
    ASSERT_TRUE(testbed.Start(c.roomOnFirst, &error)) << error;
    ForgetEarlierGames();
    plat::resetMessageBoxAutomation();
    Load(testbed);
    ChooseLinkedRoom(testbed, 1);
    SkipInstructions(testbed);
    // The loss comes while the first round's composition runs.
    ASSERT_TRUE(Until([&] { return testbed.RoomBotLog().find("round 1") != std::string::npos; }))
        << c.name << testbed.RoomBotLog();
    plat::MessageBoxRecord box;
    ASSERT_TRUE(testbed.StopSecond()) << c.name;
    ASSERT_TRUE(WaitForBox(&box)) << c.name;
    // The player answers once the network has settled: the first server
    // knew the player's nickname from the second until it saw the split,
    // and a log-on with it before then is refused (a second box, rightly).
    plat::queueMessageBoxAnswer(plat::IDOK);
    EXPECT_EQ(box.caption, "Disconnected") << c.name;
    EXPECT_EQ(box.text,
              "There is a problem communicating with the game server.\nSelect OK to choose another game room or "
              "Cancel to quit.");
    EXPECT_TRUE(Until([&] { return GameTestbed::Count(testbed.LobbyBotLog(), "in #lobby") >= 2; }))
        << c.name << testbed.LobbyBotLog() << Boxes();
    EXPECT_FALSE(quit_) << c.name;
    EXPECT_EQ(GameTestbed::Count(testbed.AccessLog(), "Dispatch.ini"), 1) << c.name;
    EXPECT_EQ(plat::recordedMessageBoxes().size(), 1u) << c.name << Boxes();
    stop_();
  }
}

// A room that turns the player away: the reason is shown in a "Game Room"
// box; "is already logged on" ends the game quietly, any other reason brings
// the room chooser back, which logs on to the lobby again.
TEST_F(GameClientLive, ARefusedLogonShowsTheReasonAndQuitsOrChoosesAgain) {
  struct Case {
    const char* reason;
    bool quits;
  } cases[] = {{"Room closed for cleaning", false}, {"Alice is already logged on", true}};
  for (const Case& c : cases) {
    GameTestbed testbed(std::string("refused-") + (c.quits ? "quit" : "again"));
    std::string error;
    ASSERT_TRUE(testbed.Start(false, &error, c.reason)) << error;
    ForgetEarlierGames();
    plat::resetMessageBoxAutomation();
    plat::queueMessageBoxAnswer(plat::IDOK);
    Load(testbed);
    ChooseLinkedRoom(testbed, 1);
    plat::MessageBoxRecord box;
    ASSERT_TRUE(WaitForBox(&box)) << testbed.RoomBotLog();
    EXPECT_EQ(box.caption, "Game Room") << c.reason;
    EXPECT_EQ(box.text, c.reason);
    if (c.quits) {
      EXPECT_TRUE(Until([&] { return quit_; }, 20000)) << c.reason;
    } else {
      EXPECT_TRUE(Until([&] { return GameTestbed::Count(testbed.LobbyBotLog(), "in #lobby") >= 2; }))
          << testbed.LobbyBotLog();
      EXPECT_FALSE(quit_);
    }
    stop_();
  }
}

// Two players of one room on different servers of the network: one here,
// logged on through the lobby's server (the room's record names it), one in
// a second host process (its own local address, so its own nickname)
// sent by its client INI straight to the room's own server. The room's bot
// takes both and plays its game through to the end.
TEST_F(GameClientLive, TwoPlayersOnDifferentServersShareOneRoom) {
  GameTestbed testbed("two-players");
  std::string error;
  ASSERT_TRUE(testbed.Start(true, &error)) << error;
  const std::string other = testbed.MakePlayerFolder(
      "second-player", "[Client]\r\nGotoGameRoom=1\r\n[GameRoom]\r\nServerName=127.0.0.1\r\nServerPort=" +
                           std::to_string(testbed.Second().Port()) +
                           "\r\nChannelName=room2\r\nZoroZizNickname=zbot2\r\nGameRoomName=Linked Room\r\n");
  SpawnedProcess second;
  ASSERT_TRUE(second.Start({"/usr/bin/env", "ZEV_LOCAL_IPV4=10.20.30.40", ZEV_GAME_HOST, "--library",
                            other + "/Zantor.so", "--nickname", "Bob"},
                           testbed.Folder() + "/second-player.log"));
  ASSERT_TRUE(Until([&] { return testbed.RoomBotLog().find("in #room2") != std::string::npos; }))
      << testbed.RoomBotLog();
  Load(testbed);
  ChooseLinkedRoom(testbed, 1);
  SkipInstructions(testbed, 2);
  const std::string log = testbed.RoomBotLog();
  EXPECT_NE(log.find("accepted ip169090600 in #room2"), std::string::npos) << log;  // 10.20.30.40
  EXPECT_TRUE(Until([&] { return testbed.RoomBotLog().find("game over") != std::string::npos; }, 60000));
  EXPECT_TRUE(Captions().empty());
  second.Stop();
}

// With GotoGameRoom the game logs onto the INI's room right after start-up:
// no lobby, no chooser.
TEST_F(GameClientLive, GotoGameRoomGoesStraightToTheIniRoom) {
  GameTestbed testbed("goto-room");
  std::string error;
  ASSERT_TRUE(testbed.Start(false, &error)) << error;
  testbed.WriteClientIni("[Client]\r\nGotoGameRoom=1\r\n[GameRoom]\r\nServerName=127.0.0.1\r\nServerPort=" +
                         std::to_string(testbed.Second().Port()) +
                         "\r\nChannelName=room2\r\nZoroZizNickname=zbot2\r\nGameRoomName=Linked Room\r\n");
  Load(testbed);
  ASSERT_TRUE(Until([&] { return testbed.RoomBotLog().find("in #room2") != std::string::npos; }))
      << testbed.RoomBotLog();
  EXPECT_EQ(GameTestbed::Count(testbed.LobbyBotLog(), "in #lobby"), 0);
  // No instructions on this way in: the player is playing once logged on.
  EXPECT_TRUE(Until([&] { return testbed.RoomBotLog().find("playing ") != std::string::npos; }))
      << testbed.RoomBotLog();
  EXPECT_TRUE(Captions().empty());
}

}  // namespace
