#pragma once
// The screen between rounds where one player, named by the bot, picks the
// category of the next round from the offered ones (four buttons at most);
// everyone else watches the same buttons, which do nothing for them. The
// chooser picks with the mouse or types "/category 2" in the chat; each
// change of mind sends a new choice while time remains.
//
// Entry points for the game room: Build once; ET_Start (sent) shows it (it
// answers ET_Started at once); ET_StartCategories names the chooser; the
// category list (ET_StartList, ET_ListItem, ET_EndList of kind 3) fills the
// buttons; typed choices come as ET_ChatCommand kind 2 (IsChoosingOpen says
// whether one can be taken); ET_Stop hides it. To the game room: ET_Started,
// ET_Stopped, ET_ChatNotice. The choice goes to the bot through its protocol
// proxy (ET_Response kind 3). Game thread only.

#include <cstdint>

#include "duvo/core/GameScreen.h"

class Backdrop;
class ButtonGrid;
class ClipSequencer;
class CountdownTimer;
class GameProtocol;
class PictureLayer;

class CategoryScreen : public GameScreen {
 public:
  static constexpr int32_t kPicture = 26000;
  static constexpr int32_t kChoices = 4;

  explicit CategoryScreen(EventHandler* parent) : GameScreen(parent) {}
  ~CategoryScreen() override;

  int HandleEvent(Msg& event) override;

  void Build();
  int16_t IsChoosingOpen() const { return canChoose_; }

  int16_t IsChooser() const { return chooser_; }
  int16_t IsShownFlag() const { return shown_; }
  const char* GetHeading() const;
  const char* GetInstruction() const;
  ButtonGrid* Grid() const { return grid_; }
  CountdownTimer* Countdown() const { return countdown_; }
  PictureLayer* Layer() const { return layer_; }

 private:
  void OnChooser(const char* nick);
  void OnItem(Msg& event);
  void OnChoice(Msg& event);
  void OnTyped(const char* text);
  void SetButtonsKind(int32_t kind);
  void SetButtonsStyle(const char* style);
  void SetLines(const char* heading, const char* instruction);
  bool Taking() const { return shown_ && chooser_ && canChoose_; }

  GameProtocol* protocol_ = nullptr;
  Backdrop* backdrop_ = nullptr;
  PictureLayer* layer_ = nullptr;
  ClipSequencer* clips_ = nullptr;
  int16_t shown_ = 0;
  int16_t canChoose_ = 0;
  int16_t chooser_ = 0;
  int16_t leaving_ = 0;
  CountdownTimer* countdown_ = nullptr;
  ButtonGrid* grid_ = nullptr;
};
