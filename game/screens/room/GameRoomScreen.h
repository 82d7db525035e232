#pragma once
// The one object that holds the game's screens together once the game
// objects exist. It owns the panels that stay (chat, scores, control panel,
// backdrop), every round screen, the room chooser and the instructions; it
// follows the room bot's phase commands (through its own protocol proxy),
// keeps the game-room state and switches the visible screen: the current
// screen is hidden first, then the screen of the new state is shown. Typed
// chat commands go to whichever screens can take them.
//
// From the game client: ET_Start, ET_Stop, ET_ChooseRoom (0 = the dispatch
// information), ET_ShowInstructions, ET_ShowControlPanel, ET_ChatCommand.
// To it: ET_Started, ET_Stopped, ET_NewRoom, ET_RoomChosen, ET_ChooserDone,
// ET_InstructionsDone. Game thread only.

#include <cstdint>

#include "duvo/core/EventHandler.h"

class Backdrop;
class CategoryScreen;
class ChatBox;
class ChooseGameScreen;
class CompositionScreen;
class ControlPanel;
class CountdownScreen;
class FaceOffInstructionsScreen;
class FaceOffIntroScreen;
class FaceOffRoundScreen;
class FaceOffSummaryScreen;
class FaceOffWaitScreen;
class GameProtocol;
class GameStatistics;
class InstructionsScreen;
class PictureLayer;
class ScoreBoard;
class SoundEffectSet;
class VotingRound;
class WaitScreen;

class GameRoomScreen : public EventHandler {
 public:
  // The game-room states.
  enum State : int32_t {
    kNew = 0,
    kStopping = 1,
    kWaiting = 3,
    kCountdown = 4,
    kComposition = 5,
    kVoting = 6,
    kCategories = 8,
    kFaceOffWait = 9,
    kFaceOffIntro = 10,
    kFaceOffPlayerRules = 11,
    kFaceOffVoterRules = 12,
    kFaceOffComposition = 13,
    kFaceOffVoting = 14,
    kFinalResults = 15,
  };
  static constexpr int32_t kPanelDepth = 100;
  static constexpr int32_t kChooserDepth = 1000;
  static constexpr int32_t kFaceOffWaitDepth = 20000;
  static constexpr int32_t kControlPanelDepth = 30000;
  static constexpr int32_t kBackdropDepth = -100;

  explicit GameRoomScreen(EventHandler* parent);
  ~GameRoomScreen() override;

  void Build(xRect bounds);
  int HandleEvent(Msg& event) override;

  int16_t IsFaceOffRoundActive() const;

  int32_t GetState() const { return state_; }
  EventHandler* GetCurrentScreen() const { return current_; }
  int16_t ArePanelsShown() const { return panelsShown_; }
  ChooseGameScreen* GetChooser() const { return chooser_; }
  ChatBox* GetChatBox() const { return chatBox_; }
  ControlPanel* GetControlPanel() const { return controlPanel_; }
  FaceOffWaitScreen* GetFaceOffWait() const { return faceOffWait_; }
  FaceOffRoundScreen* GetFaceOffRound() const { return faceOffRound_; }

 private:
  bool HandlePhase(Msg& event);
  bool HandleLists(Msg& event);
  void SetState(int32_t state);
  void ShowPhaseScreen();
  EventHandler* ScreenOfState(int16_t* mode);
  void OnStopped(EventHandler* sender);
  void StopPanelsFrom(EventHandler* panel);
  void RouteChatCommand(Msg& event);
  void OpenChooser(Msg& event);
  void ShowInstructions();
  WaitScreen* Wait();
  FaceOffRoundScreen* FaceOffRound();
  bool MadeOnDemand(EventHandler* screen) const;
  void DeleteOnDemand(EventHandler* screen);

  PictureLayer* layer_ = nullptr;
  GameProtocol* proxy_ = nullptr;
  ChatBox* chatBox_ = nullptr;
  ScoreBoard* scoreBoard_ = nullptr;
  ChooseGameScreen* chooser_ = nullptr;
  InstructionsScreen* instructions_ = nullptr;
  WaitScreen* wait_ = nullptr;
  CountdownScreen* countdown_ = nullptr;
  CompositionScreen* composition_ = nullptr;
  VotingRound* voting_ = nullptr;
  CategoryScreen* category_ = nullptr;
  FaceOffWaitScreen* faceOffWait_ = nullptr;
  FaceOffIntroScreen* faceOffIntro_ = nullptr;
  FaceOffInstructionsScreen* faceOffRules_ = nullptr;
  FaceOffRoundScreen* faceOffRound_ = nullptr;
  FaceOffSummaryScreen* faceOffSummary_ = nullptr;
  ControlPanel* controlPanel_ = nullptr;
  Backdrop* backdrop_ = nullptr;
  SoundEffectSet* effects_ = nullptr;
  GameStatistics* statistics_ = nullptr;
  EventHandler* current_ = nullptr;
  int32_t state_ = kNew;
  int16_t panelsShown_ = 0;
  int32_t fontEntries_[2] = {-1, -1};
};
