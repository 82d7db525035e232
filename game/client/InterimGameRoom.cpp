/*
 * Relays events between the game client above it and the protocol object, chooser, chat box and
 * control panel it owns. A start from the parent goes on to the protocol object, whose answer goes
 * back up and whose phase messages bring up the chat. The chooser exists only from a request until
 * it reports that it has stopped; the other children stay until the room is destroyed. Build must
 * run before the first event, since the handlers count on those children being there.
 */
#include "game/client/InterimGameRoom.h"

#include <new>

#include "duvo/core/EventArgs.h"
#include "duvo/core/xError.h"
#include "duvo/core/xErrorCodes.h"
#include "duvo/media/SharedConstants.h"
#include "duvo/media/SrfManager.h"
#include "game/GameProtocol.h"
#include "game/client/GameRoomSlot.h"
#include "game/screens/ChatBox.h"
#include "game/screens/ChooseGameScreen.h"
#include "game/screens/ControlPanel.h"
#include "game/screens/PictureLayer.h"
#include "game/screens/ScreenAlloc.h"
#include "game/screens/ScreenHost.h"

namespace {
// The same two fonts twice: bare names to look up the resource entries, paths for the layer to
// load.
constexpr const char* kFontFiles[2] = {"Zant____.ttf", "Zantsb__.ttf"};
constexpr const char* kFontPaths[2] = {"Fonts\\Zant____.ttf", "Fonts\\Zantsb__.ttf"};


// The room's phase messages: the bot has put the player into the room.
bool isRoomPhase(int32_t code) { return code >= ET_CurrentState && code <= ET_StartFinalScores; }
}  // namespace

// The seam of GameRoomSlot.h: the interim room today.
EventHandler* MakeGameRoom(EventHandler* parent, xRect bounds) {
  auto* room = xMadeOrRaise(new (std::nothrow) InterimGameRoom(parent));
  room->Build(bounds);
  return room;
}

int16_t GameRoomFaceOffRoundActive(EventHandler*) { return 0; }

InterimGameRoom::InterimGameRoom(EventHandler* parent) : EventHandler(parent) { GetScreenHost()->SetChatBox(nullptr); }

InterimGameRoom::~InterimGameRoom() {
  delete chooser_;
  delete controlPanel_;
  // Cleared before the delete so the host keeps no dangling pointer, and only if the registered
  // box is still this one.
  if (GetScreenHost()->GetChatBox() == chatBox_) GetScreenHost()->SetChatBox(nullptr);
  delete chatBox_;
  delete proxy_;
  // Gives back the uses Build added; an entry below 0 was not found and was never counted.
  if (SrfManager* resources = SrfManager::Get())
    for (int32_t entry : fontEntries_)
      if (entry >= 0) resources->RemoveUser(entry, this);
  delete layer_;
}

void InterimGameRoom::Build(xRect bounds) {
  Setup(1, 1, bounds);
  layer_ = xMadeOrRaise(new (std::nothrow) PictureLayer(this, 0));
  layer_->Load(-1, crectDefaultBounds, 0, nullptr);
  if (SrfManager* resources = SrfManager::Get()) {
    for (int i = 0; i < 2; ++i) {
      fontEntries_[i] = resources->FindFileResource(kFontFiles[i]);
      if (fontEntries_[i] >= 0) resources->AddUser(fontEntries_[i], this);
    }
  }
  for (const char* path : kFontPaths) layer_->LoadFont(path);
  proxy_ = xMadeOrRaise(new (std::nothrow) GameProtocol(this, false));
  chatBox_ = xMadeOrRaise(new (std::nothrow) ChatBox(this));
  chatBox_->Setup(kChatDepth);
  chatBox_->SetActive(0);
  GetScreenHost()->SetChatBox(chatBox_);
  controlPanel_ = xMadeOrRaise(new (std::nothrow) ControlPanel(this));
  controlPanel_->Setup(kControlPanelDepth);
  controlPanel_->SetActive(0);
}

void InterimGameRoom::OpenChooser(Msg& event) {
  // A repeated request restarts the chooser already there instead of making a second.
  if (!chooser_) {
    chooser_ = xMadeOrRaise(new (std::nothrow) ChooseGameScreen(this));
    chooser_->Setup(kChooserDepth);
    chooser_->SetActive(0);
  }
  // Works on a copy, so the caller's event keeps its code while the chooser gets the rest of the
  // request.
  Msg start = event;
  start.SetCode(ET_Start);
  PostEvent(chooser_, start);
}

void InterimGameRoom::ShowChat() {
  // Several phase messages can arrive, so the flag lets the box start once until the next ET_Start
  // resets it.
  if (chatShown_) return;
  chatShown_ = 1;
  PostEventCode(chatBox_, ET_Start);
}

int InterimGameRoom::HandleEvent(Msg& event) {
  EventHandler* sender = event.GetSender();
  const int32_t code = event.GetCode();
  if (isRoomPhase(code) && sender == proxy_) {
    ShowChat();
    return 0;
  }
  switch (code) {
    case ET_Start:
      if (sender == GetParent()) {
        SetActive(1);
        chatShown_ = 0;
        PostEventCode(proxy_, ET_Start);
      }
      break;
    case ET_Started:
      if (sender == proxy_) PostEventCode(GetParent(), ET_Started);
      break;
    case ET_Stopped:
      // A stop from another sender is ignored; the null lets the next request make a new chooser.
      if (chooser_ && sender == chooser_) {
        delete chooser_;
        chooser_ = nullptr;
        PostEventCode(GetParent(), ET_ChooserDone);
      }
      break;
    case ET_ChooseRoom:
      OpenChooser(event);
      break;
    case ET_RoomChosen:
      PostEvent(GetParent(), event);
      break;
    case ET_ShowInstructions:
      PostEventCode(GetParent(), ET_InstructionsDone);
      break;
    case ET_ShowControlPanel:
      PostEventCode(controlPanel_, ET_Start);
      break;
    case ET_TakeFocus:
      // The control panel has closed: the keys go back to the screen under it.
      if (chooser_ && chooser_->GetActive()) {
        SendEventCode(chooser_, ET_TakeFocus);
      } else if (chatBox_->GetActive()) {
        SendEventCode(chatBox_, ET_TakeFocus);
      }
      break;
    case ET_DialogClosed:
      PostEventCode(controlPanel_, ET_Stop);
      break;
    case ET_NewRoom:
      // With the chooser open the player is already picking a room, so just the control panel
      // closes; otherwise the parent is told.
      if (chooser_ && chooser_->GetActive()) {
        PostEventCode(controlPanel_, ET_Stop);
      } else {
        PostEventCode(GetParent(), ET_NewRoom);
      }
      break;
    case ET_ShowChat:
      ShowChat();
      break;
    case ET_ChatLine:
    case ET_ChatNotice:
    case ET_ChatSend:
    case ET_ChatCommand:
      // Chat that comes while the box is inactive, as Build leaves it, is dropped.
      if (chatBox_->GetActive()) PostEvent(chatBox_, event);
      break;
    default:
      break;
  }
  return 0;
}
