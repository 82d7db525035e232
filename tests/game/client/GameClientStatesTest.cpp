// The game client's event handler where no server is needed: a client just
// made (state 0) answers the start-up dialog's cancel by ending the game
// quietly, ignores Escape and an early start_play, and treats a logon's
// answer that finds no logon under way as the fatal state errors 33 and 32
// with the state as their subject.
#include <gtest/gtest.h>

#include <string>

#include "duvo/core/EventArgs.h"
#include "duvo/core/EventCodes.h"
#include "duvo/core/xError.h"
#include "duvo/core/xErrorCodes.h"
#include "game/client/GameClient.h"
#include "game/startup/StartupProgressDialog.h"
#include "plat/dialog_automation.h"

namespace {

// Posts `event` to the client and runs one step of its tree; the code raised.
int16_t Deliver(GameClient& client, Msg event) {
  client.PostEvent(&client, event);
  return xGuard([&] { client.EventHandler::execute(); });
}

TEST(GameClientStates, TheStartupDialogsCancelEndsAGameStillStartingQuietly) {
  GameClient client;
  EXPECT_EQ(ProgressNotifyProc(1, 0, &client), 1);  // a closed dialog: nothing
  EXPECT_EQ(xGuard([&] { client.EventHandler::execute(); }), 0);
  EXPECT_EQ(ProgressNotifyProc(0, 0, &client), 0);
  EXPECT_EQ(xGuard([&] { client.EventHandler::execute(); }), ERR_QUIT);
}

TEST(GameClientStates, EscapeAndAnEarlyStartPlayChangeNothing) {
  GameClient client;
  EXPECT_EQ(xGuard([&] { client.Escape(); }), 0);
  EXPECT_EQ(Deliver(client, Msg(ET_StartPlay)), 0);
  EXPECT_EQ(Deliver(client, Msg(ET_InstructionsDone)), 0);
  EXPECT_EQ(client.GetState(), GameClient::kCreated);
}

TEST(GameClientStates, ALogonAnswerOutsideALogonIsAStateError) {
  struct Case {
    int32_t code;
    int16_t raised;
  } cases[] = {{ET_LogOntoGameRoomDone, ERR_STATE_LOGON_DONE}, {ET_ZantLogonRejected, ERR_STATE_LOGON_REJECTED}};
  for (const Case& c : cases) {
    GameClient client;
    EXPECT_EQ(Deliver(client, EventArgs::MakeText(c.code, "refused")), c.raised) << c.code;
    EXPECT_STREQ(xGetErrorSubject(), " (0)") << c.code;
    xSetErrorSubject(nullptr);
  }
}

TEST(GameClientStates, ACloseBeforeTheRoomChooserIsDroppedAndMayAskAgain) {
  GameClient client;
  client.Close();
  EXPECT_EQ(xGuard([&] { client.EventHandler::execute(); }), 0);  // state 0: dropped
  EXPECT_EQ(client.IsQuitRequested(), 0);
  client.Close();  // asks again: posted once more, dropped again
  EXPECT_EQ(client.EventHandler::GetEventQueueCount(), 1);
  EXPECT_EQ(xGuard([&] { client.EventHandler::execute(); }), 0);
}

TEST(GameClientStates, AClientEndedDuringItsDownloadsTakesItsProgressDialogWithIt) {
  {
    GameClient client;
    StartupProgressDialog::Create(nullptr, &ProgressNotifyProc, &client);
    ASSERT_NE(StartupProgressDialog::Current(), nullptr);
    ASSERT_FALSE(plat::listOpenDialogs().empty());
  }
  EXPECT_EQ(StartupProgressDialog::Current(), nullptr);
  EXPECT_TRUE(plat::listOpenDialogs().empty()) << "the dialog's window went with the client";
}

}  // namespace
