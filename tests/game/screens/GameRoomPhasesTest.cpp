// The game room itself (not the stand-in) in a room of the scripted IRC
// server: a player who arrives while a game runs gets the score board and
// the chat with the first phase of a round, whichever it is, and not with
// the pause before the face-off; a room chooser that is up keeps the
// control panel's New Room to itself.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "ChatFixture.h"
#include "game/screens/room/ChatBox.h"
#include "game/screens/room/ChooseGameScreen.h"
#include "game/screens/room/ControlPanel.h"
#include "game/screens/room/GameRoomScreen.h"
#include "game/startup/DispatchInfo.h"

namespace {

// A room made after the logon, as for a player who arrives while a game
// runs: it hears no joining, so no wait screen brings up the panels first.
class LateRoom : public widgettest::ChatTest {
 protected:
  void SetUp() override {
    ChatTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(LogOn());
    // The game room keeps the game's statistics itself.
    delete stats;
    stats = nullptr;
    room = std::make_unique<GameRoomScreen>(parent.get());
    ASSERT_EQ(xGuard([&] { room->Build(crectDefaultBounds); }), 0);
    Msg start(ET_Start);
    parent->PostEvent(room.get(), start);
    ASSERT_TRUE(RunUntil([&] { return parent->Count(ET_Started) > 0; })) << "the room's start chain";
  }
  void TearDown() override {
    room.reset();
    ChatTest::TearDown();
  }
  bool PanelsUp() { return room->ArePanelsShown() != 0 && room->GetChatBox()->GetActive() != 0; }

  std::unique_ptr<GameRoomScreen> room;
};

class GameRoomPhases : public LateRoom, public ::testing::WithParamInterface<std::pair<const char*, bool>> {};

// The first phase a late player hears may be any of a round's: each brings
// up the score board and the chat with its screen; the pause before the
// face-off leaves them as they are.
TEST_P(GameRoomPhases, TheFirstPhaseOfARoundBringsUpThePanels) {
  const auto [first, panels] = GetParam();
  ASSERT_FALSE(PanelsUp());
  Bot(first);
  EXPECT_EQ(RunUntil([&] { return PanelsUp(); }, panels ? 1500 : 60), panels) << "state " << room->GetState();
}

INSTANTIATE_TEST_SUITE_P(
    Phases, GameRoomPhases,
    ::testing::Values(std::make_pair("start_voting_round 30000 15000 2 ABC", true),
                      std::make_pair("start_categories 14000 7000 2 someone", true),
                      std::make_pair("start_faceoff faceoff_voter 20000 0 bob carol", true),
                      std::make_pair("start_faceoff_wait 4000 \"Bob\" \"Carol\" \"Face-off\"", false)));

using GameRoomChooser = LateRoom;

// New Room pressed on the control panel while the room chooser is up: the
// chooser is where a room is chosen already, so the panel closes and the
// game client hears nothing of it.
TEST_F(GameRoomChooser, NewRoomWhileTheChooserIsUpOnlyClosesTheControlPanel) {
  DispatchInfo dispatch;
  Msg choose = EventArgs::MakePointer(ET_ChooseRoom, &dispatch);
  parent->PostEvent(room.get(), choose);
  ASSERT_TRUE(RunUntil([&] { return room->GetChooser() && room->GetChooser()->GetActive(); }));
  parent->PostEventCode(room.get(), ET_ShowControlPanel);
  ControlPanel* panel = room->GetControlPanel();
  ASSERT_TRUE(RunUntil([&] { return panel->GetActive() != 0; }));
  RunUntil([] { return false; }, 30);
  parent->Clear();
  parent->PostEventCode(room.get(), ET_NewRoom);
  EXPECT_TRUE(RunUntil([&] { return panel->GetActive() == 0; })) << "the control panel stays up";
  EXPECT_EQ(parent->Count(ET_NewRoom), 0) << "the game client was asked for a new room";
  ASSERT_NE(room->GetChooser(), nullptr);
  EXPECT_NE(room->GetChooser()->GetActive(), 0) << "the chooser went with the panel";
}

}  // namespace
