#pragma once
// The game room in use until the round screens are joined in: it opens the
// room chooser when the game client asks, shows the chat box once the room's
// bot has put the player into the room, and opens the control panel on Esc.
// It answers the game client as the full game room will (see GameRoomSlot.h);
// the instructions are taken as read at once.

#include <cstdint>

#include "duvo/core/EventHandler.h"

class ChatBox;
class ChooseGameScreen;
class ControlPanel;
class GameProtocol;
class PictureLayer;

class InterimGameRoom : public EventHandler {
 public:
  static constexpr int32_t kChatDepth = 100;
  static constexpr int32_t kChooserDepth = 1000;
  static constexpr int32_t kControlPanelDepth = 30000;

  explicit InterimGameRoom(EventHandler* parent);
  ~InterimGameRoom() override;

  void Build(xRect bounds);
  int HandleEvent(Msg& event) override;

  ChooseGameScreen* Chooser() const { return chooser_; }
  ChatBox* Chat() const { return chatBox_; }
  bool IsChatShown() const { return chatShown_ != 0; }

 private:
  void OpenChooser(Msg& event);
  void ShowChat();

  PictureLayer* layer_ = nullptr;
  GameProtocol* proxy_ = nullptr;
  ChatBox* chatBox_ = nullptr;
  ControlPanel* controlPanel_ = nullptr;
  ChooseGameScreen* chooser_ = nullptr;
  int32_t fontEntries_[2] = {-1, -1};
  int16_t chatShown_ = 0;
};
