// GameClient's event handler: the start-up state machine, leaving and
// choosing rooms, quitting.
#include <cstdio>
#include <cstring>

#include "duvo/core/EventArgs.h"
#include "duvo/core/xError.h"
#include "duvo/core/xErrorCodes.h"
#include "duvo/core/xMessageBox.h"
#include "duvo/media/SrfManager.h"
#include "game/client/ClientStrings.h"
#include "game/client/GameClient.h"
#include "game/core/ClientDLLstartRecord.h"
#include "game/core/GameStrings.h"
#include "game/net/GameProtocol.h"
#include "game/net/PlayerDBService.h"
#include "game/net/WordFilter.h"
#include "game/net/WordFilterSrfSource.h"
#include "game/screens/presentation/PictureLayer.h"
#include "game/startup/DispatchClient.h"
#include "game/startup/StartupProgressDialog.h"
#include "game/startup/UpdateScript.h"

namespace {
void raiseInState(int32_t state, int16_t code) {
  char subject[16];
  std::snprintf(subject, sizeof subject, "%d", state);
  xSetErrorSubject(subject);
  xThrow(code);
}
}  // namespace

// Gives 1 only for ET_ResourceFileReleased; other events give 0 even when HandleMessage acted on
// them.
int GameClient::HandleEvent(Msg& event) {
  HandleMessage(event);
  return event.GetCode() == ET_ResourceFileReleased ? 1 : 0;
}

void GameClient::HandleMessage(Msg& event) {
  EventHandler* sender = event.GetSender();
  const int32_t code = event.GetCode();
  switch (code) {
    case ET_Start:
      if (protocol_) SendEventCode(protocol_, ET_Start);
      break;
    case ET_Started:
      // The start chain goes protocol, player database, game room, then the client itself, each
      // started by the ET_Started of the one before. The second test in these conditions keeps a
      // null sender from matching an object that does not exist.
      if (sender == protocol_ && protocol_) {
        PostEventCode(playerDB_, ET_Start);
      } else if (sender == playerDB_ && playerDB_) {
        PostEventCode(gameRoom_, ET_Start);
      } else if (sender == gameRoom_ && gameRoom_) {
        PostEventCode(this, ET_Started);
      } else if (sender == this) {
        OnStartChainDone();
      }
      break;
    case ET_Stop:
      // The protocol reads the quit-requested flag from the services for
      // its logoff command.
      if (playerDB_) PostEventCode(playerDB_, ET_Stop);
      break;
    case ET_Stopped:
      // Stopping takes the database service before the protocol it is attached to, then ends with
      // the client's own ET_Stopped.
      if (sender == playerDB_ && playerDB_) {
        PostEventCode(protocol_, ET_Stop);
      } else if (sender == protocol_ && protocol_) {
        PostEventCode(this, ET_Stopped);
      } else if (sender == this) {
        OnStopped();
      }
      break;
    case ET_ResourceRelease:
      if (state_ == kDownloading || state_ == kQuitting)
        if (resources_) resources_->RemoveUser(static_cast<int32_t>(EventArgs::ResourceEntry(event)), this);
      break;
    case ET_NewRoom:
      if (state_ == kInRoom) {
        // The flag makes OnStopped rebuild the objects instead of quitting.
        newRoomRequested_ = 1;
        PostEventCode(this, ET_Stop);
      }
      break;
    case ET_CloseRequest:
      if (state_ == kChoosingRoom || state_ == kInRoom) {
        SetQuitRequested(1);
        PostEventCode(this, ET_Stop);
      } else {
        closePosted_ = 0;  // dropped here: a later close may ask again
      }
      break;
    case ET_DispatchDone: {
      // Copied, because update_ is sent a pointer to dispatch_, which lives as long as the client.
      // A null argument leaves the earlier contents.
      const auto* info = static_cast<const DispatchInfo*>(EventArgs::PointerArg(event, 0));
      if (info) dispatch_ = *info;
      Msg start = EventArgs::MakePointer(ET_Start, &dispatch_);
      PostEvent(update_, start);
      break;
    }
    case ET_UpdateDone:
      OnUpdateDone();
      break;
    case ET_QuitGame:
      xThrow(ERR_QUIT);
      break;
    case ET_UpdateFailed:
      xThrow(ERR_UPDATE);
      break;
    case ET_EnterGameRoom:
      OnEnterGameRoom();
      break;
    case ET_LogOntoGameRoomDone:
      if (state_ == kChoosingRoom) break;
      if (state_ == kLoggingOn) {
        loggedOn_ = 1;
        SendEventCode(this, ET_StartPlay);
        break;
      }
      raiseInState(state_, ERR_STATE_LOGON_DONE);
      break;
    case ET_StartPlay:
      OnStartPlay();
      break;
    case ET_ZantLogonRejected:
      OnLogonRejected(event.GetParamText(0));
      break;
    case ET_StartList:
    case ET_ListItem:
    case ET_EndList:
      if (update_) PostEvent(update_, event);
      break;
    case ET_ServerCommand: {
      const int32_t kind = event.GetParamLong(0);
      // With neither a quit nor a new room requested, this stop ends in ERR_QUIT. Kind 2 goes
      // through ET_NewRoom and so counts only in a room; other kinds do nothing.
      if (kind == 0 || kind == 1) PostEventCode(this, ET_Stop);
      if (kind == 2) PostEventCode(this, ET_NewRoom);
      break;
    }
    case ET_ChatLine:
    case ET_ChatSend:
    case ET_ChatCommand:
      if (gameRoom_) SendEvent(gameRoom_, event);
      break;
    case ET_EscapeKey:
      // Relies on the order of the enum: states 2 to 5 pass, downloading and quitting do not.
      if (state_ >= kObjectsStarted && state_ <= kInRoom && gameRoom_) SendEventCode(gameRoom_, ET_ShowControlPanel);
      break;
    case ET_ChooseRoom:
      OnChooseRoom();
      break;
    case ET_RoomChosen:
      EventArgs::CopyRecord(event, &room_, sizeof room_);
      roomChosen_ = 1;
      SendEventCode(this, ET_EnterGameRoom);
      break;
    case ET_ChooserDone:
      chooserClosed_ = 1;
      SendEventCode(this, ET_EnterGameRoom);
      // instructionsDone_ is not cleared again, so a later change of room skips the instructions.
      if (!instructionsDone_ && gameRoom_) PostEventCode(gameRoom_, ET_ShowInstructions);
      break;
    case ET_InstructionsDone:
      instructionsDone_ = 1;
      SendEventCode(this, ET_StartPlay);
      break;
    case ET_CancelStartup:
      ProgressClose();
      xThrow(ERR_QUIT);
      break;
    default:
      break;
  }
}

// With a room given in the INI, setting all three flags skips the chooser and the instructions. A
// rebuild comes through here too and enters that same room again.
void GameClient::OnStartChainDone() {
  startChainDone_ = 1;
  if (ini_.gotoGameRoom == 0) {
    SendEventCode(this, ET_ChooseRoom);
    return;
  }
  room_ = ini_.gameRoom;
  roomChosen_ = chooserClosed_ = instructionsDone_ = 1;
  SendEventCode(this, ET_EnterGameRoom);
}

// A quit wins over a new room: when both are set, as OnLogonRejected does while choosing, the game
// ends.
void GameClient::OnStopped() {
  if (newRoomRequested_ && !IsQuitRequested()) {
    RebuildGameObjects();
    return;
  }
  state_ = kQuitting;
  xThrow(ERR_QUIT);
}

// dispatch_ and resources_ are kept, so nothing is downloaded again. ET_Start then runs the whole
// start chain for the new objects.
void GameClient::RebuildGameObjects() {
  DestroyGameObjects();
  if (pictureLayer_) pictureLayer_->ClearScreen();
  CreateGameObjects();
  PostEventCode(this, ET_Start);
}

void GameClient::OnUpdateDone() {
  ProgressSetStatus(GameString(STR_STARTING_GAME).c_str());
  ProgressSetDetail(GameString(STR_LOADING_RESOURCES).c_str());
  // Replacements go in before CreateGameObjects, so the objects are made with the new resources in
  // place.
  if (resources_) resources_->ApplyReplacements();
  ProgressSetDetail(GameString(STR_INITIALIZING).c_str());
  ProgressReset();
  ProgressDisableCancel();
  // The 20 steps advance by timer while CreateGameObjects pumps messages; ProgressClose may cut
  // them short, as closing kills the timer.
  ProgressStartSteps(20);
  CreateGameObjects();
  ProgressClose();
  const ClientDLLstartRecord& start = xStartRecord();
  SetNickname(start.nickname);
  SetUserId(start.userId);
  SetAdult(start.adult);
  StartClock();
  objectsReady_ = 1;
  state_ = kObjectsStarted;
  // The filter's source has to be set before Load reads from it.
  UseResourceManagerForWordFilter(this);
  WordFilter::Load(WordFilter::kDefaultResourceId);
  PostEventCode(this, ET_Start);
}

// ET_RoomChosen and ET_ChooserDone both lead here, in whichever order they come; the first call
// returns because the other flag is still 0.
void GameClient::OnEnterGameRoom() {
  if (!roomChosen_ || !chooserClosed_) return;
  state_ = kLoggingOn;
  Msg enter = EventArgs::MakeRecord(ET_EnterGameRoom, &room_, sizeof room_);
  PostEvent(protocol_, enter);
}

void GameClient::OnStartPlay() {
  // Only the logon state goes on to play: instructions closed while the room
  // is still being chosen (or before the bot accepted the logon) must not
  // move the state on, or the logon's answer would meet state 5 and end the
  // game with error 33.
  if (state_ != kLoggingOn) return;
  // For the first room, the accepted logon and the closed instructions may come in either order:
  // the first to arrive finds the other flag 0 and returns, the second moves on.
  if (!newRoomRequested_) {
    if (!loggedOn_ || !instructionsDone_) return;
  } else {
    if (!instructionsDone_) return;
    newRoomRequested_ = 0;
  }
  state_ = kInRoom;
  PostEventCode(protocol_, ET_StartPlay);
}

// While logging on, a text containing "is already logged on" ends the game; another reason, say
// "Room full", sets newRoomRequested_, and OnStopped then rebuilds the objects. A null reason is
// shown as empty text.
void GameClient::OnLogonRejected(const char* reason) {
  const char* text = reason ? reason : "";
  if (state_ == kChoosingRoom) {
    xAlertBox(GameString(STR_GAME_ROOM).c_str(), "%s", text);
    SetQuitRequested(1);
    newRoomRequested_ = 1;
    PostEventCode(this, ET_Stop);
    return;
  }
  if (state_ == kLoggingOn) {
    xAlertBox(GameString(STR_GAME_ROOM).c_str(), "%s", text);
    if (std::strstr(text, GameString(STR_ALREADY_LOGGED_ON).c_str())) {
      SetQuitRequested(1);
    } else {
      newRoomRequested_ = 1;
    }
    PostEventCode(this, ET_Stop);
    return;
  }
  raiseInState(state_, ERR_STATE_LOGON_REJECTED);
}

void GameClient::OnChooseRoom() {
  state_ = kChoosingRoom;
  // Cleared so that an earlier choice cannot let OnEnterGameRoom through before this one is
  // complete.
  roomChosen_ = chooserClosed_ = 0;
  Msg choose = EventArgs::MakePointer(ET_ChooseRoom, &dispatch_);
  if (newRoomRequested_) {
    PostEvent(gameRoom_, choose);
    return;
  }
  // startChainDone_ is used up here, so a repeated ET_ChooseRoom without a new start chain does
  // not reach the game room a second time.
  if (objectsReady_ && startChainDone_) {
    startChainDone_ = 0;
    PostEvent(gameRoom_, choose);
  }
}
