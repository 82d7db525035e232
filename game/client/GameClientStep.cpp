// GameClient's main step and its recovery from a lost server.
#include "duvo/core/EventCodes.h"
#include "duvo/core/xError.h"
#include "duvo/core/xErrorCodes.h"
#include "duvo/core/xMessageBox.h"
#include "game/client/ClientStrings.h"
#include "game/client/GameClient.h"
#include "game/core/GameStrings.h"
#include "game/net/LineConnection.h"
#include "game/screens/presentation/PictureLayer.h"
#include "plat/msgbox.h"

void GameClient::RunStep() {
  const int16_t code = xGuard([&] {
    try {
      EventHandler::execute();
    } catch (const xErrorRaise&) {
      throw;
    } catch (...) {
      // A platform exception while an error code is pending is that error.
      if (xErrorCode > 0) xThrow(xErrorCode);
      throw;
    }
  });
  if (code == 0) return;
  switch (code) {
    case ERR_FONTS:
      xThrow(ERR_QUIT);  // the font loader has shown its own message
      break;
    case ERR_IRC_UNREACHABLE:
    case ERR_IRC_LOST:
    case ERR_GAME_SERVER_LOST:
      AskAfterLostServer();
      break;
    default:
      xThrow(code);
  }
}

void GameClient::AskAfterLostServer() {
  const int answer = xTimedQueryBox(kDisconnectedWaitMs, GameString(STR_DISCONNECTED).c_str(), "%s",
                                    GameString(STR_DISCONNECTED_TEXT).c_str());
  if (answer != plat::IDOK) xThrow(ERR_QUIT_RESTART_FAILED);
  const int16_t rebuilt = xGuard([&] {
    DestroyGameObjects();
    // The lost connection's socket may have reported again while the box
    // was up (the box pumps messages); kept, that error would end the new
    // objects' first step and ask a second time.
    PendingSocketError = 0;
    if (pictureLayer_) pictureLayer_->ClearScreen();
    CreateGameObjects();
    newRoomRequested_ = 1;
    PostEventCode(this, ET_Start);
  });
  if (rebuilt == 0) {
    xThrow(0);
    return;
  }
  xAlertBox(GameString(STR_FAILED_TO_RESTART).c_str(), "%s", GameString(STR_UNABLE_TO_RESTART).c_str());
  xThrow(ERR_QUIT_RESTART_FAILED);
}
