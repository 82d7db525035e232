/*
 * Drives the round screens one at a time through a handshake of start and stop events. HandleEvent
 * turns a phase command into a new `state`, and Enter posts a request to show its screen.
 * ShowPhaseScreen first asks a screen still in `current` to stop and returns; its ET_Stopped
 * clears `current` and leads back to ShowPhaseScreen, which starts the screen for the state held
 * by then. Build has to run before phase commands arrive, because the handlers use the permanent
 * screens without checking for null.
 */
#pragma once
// A stand-in for the game room that does for the round screens what the
// game room does: it hears the bot's phase commands through its own
// protocol proxy, hides the current screen and shows the screen of the new
// phase once the old one has gone, hands the list messages, the scores and
// the chooser to the screen of the phase, and routes typed votes and
// category choices. The face-off runs through its states as in the game
// room: the face-off wait screen lives as long as the room, the other
// face-off screens are made when their state begins and deleted once they
// have gone. It records every event the screens send it.

#include "WidgetFixture.h"
#include "duvo/core/EventArgs.h"
#include "game/net/GameProtocol.h"
#include "game/screens/faceoff/FaceOffInstructionsScreen.h"
#include "game/screens/faceoff/FaceOffIntroScreen.h"
#include "game/screens/faceoff/FaceOffRoundScreen.h"
#include "game/screens/faceoff/FaceOffSummaryScreen.h"
#include "game/screens/faceoff/FaceOffWaitScreen.h"
#include "game/screens/room/GameRoomScreen.h"
#include "game/screens/rounds/AcronymDisplay.h"
#include "game/screens/rounds/CategoryScreen.h"
#include "game/screens/rounds/CompositionScreen.h"
#include "game/screens/rounds/CountdownScreen.h"
#include "game/screens/rounds/InstructionsScreen.h"
#include "game/screens/rounds/VotingRound.h"
#include "game/screens/rounds/VotingUI.h"
#include "game/screens/rounds/WaitScreen.h"
#include "game/screens/widgets/TextEntryField.h"

namespace roundtest {

using widgettest::Parent;

// Owns the proxy and the screens through plain pointers. `current` and `chat` only point at
// handlers and are never deleted through those names.
class StandInRoom : public Parent {
 public:
  // The room's own states, which the stand-in walks as the room does.
  using State = GameRoomScreen::State;
  using enum GameRoomScreen::State;

  explicit StandInRoom(EventHandler* parent) : Parent(parent) {}
  // Screens that were never made, or were already deleted on demand, are null here, so each delete
  // is harmless. The proxy goes last, after the screens.
  ~StandInRoom() override {
    delete faceOffSummary;
    delete faceOffRound;
    delete faceOffRules;
    delete faceOffIntro;
    delete faceOffWait;
    delete instructions;
    delete wait;
    delete category;
    delete voting;
    delete composition;
    delete countdown;
    delete proxy;
  }
  void Build() {
    proxy = new GameProtocol(this, false);
    countdown = new CountdownScreen(this);
    countdown->Build();
    // Each screen is built inactive and stays so until its phase sends it ET_Start.
    countdown->SetActive(0);
    composition = new CompositionScreen(this);
    composition->Build();
    composition->SetActive(0);
    voting = new VotingRound(this);
    voting->Build();
    voting->SetActive(0);
    category = new CategoryScreen(this);
    category->Build();
    category->SetActive(0);
    wait = new WaitScreen(this);
    wait->Build();
    wait->SetActive(0);
    faceOffWait = new FaceOffWaitScreen(this);
    faceOffWait->Build(FaceOffWaitScreen::kDefaultDepth);
    faceOffWait->SetActive(0);
    // Posted and not sent, so the proxy starts only after Build has returned and every permanent
    // screen is there to receive what it reports.
    PostEventCode(proxy, ET_Start);
  }
  int HandleEvent(Msg& event) override {
    // The base class sees the event first, before a handler below can change the state or delete a
    // screen.
    Parent::HandleEvent(event);
    EventHandler* from = event.GetSender();
    switch (event.GetCode()) {
      case ET_StartGame:
        Enter(kCountdown);
        break;
      case ET_StartCompRound:
        composition->ResetDeferred();
        Enter(kComposition);
        break;
      case ET_StartVotingRound:
        voting->ResetDeferred();
        Enter(kVoting);
        break;
      case ET_StartCategories:
        category->ResetDeferred();
        // The screen gets the command itself in addition to the later ET_Start, and may get it
        // while the previous screen is still on its way out.
        PostEvent(category, event);
        Enter(kCategories);
        break;
      // Scores do not begin a phase here: the voting screen shows them, so the state stays as it
      // is.
      case ET_StartScores:
        PostEvent(voting, event);
        break;
      case ET_StartFaceoffWait:
        faceOffWait->ResetDeferred();
        PostEvent(faceOffWait, event);
        Enter(kFaceOffWait);
        break;
      case ET_StartFaceoff:
        Enter(kFaceOffIntro);
        break;
      case ET_StartRulesFaceoffPlayer:
        Enter(kFaceOffPlayerRules);
        break;
      case ET_StartRulesFaceoffVoter:
        Enter(kFaceOffVoterRules);
        break;
      case ET_StartFaceoffCompRound:
        composition->ResetDeferred();
        // The round screen may not exist yet; it is not made just to be reset.
        if (faceOffRound) faceOffRound->ResetDeferred();
        Enter(kFaceOffComposition);
        break;
      case ET_StartFaceoffVotingRound:
        // The command can come again while the phase runs. Only the first one changes the state
        // and asks for the screen; a repeat just passes its event on, so the running screen isn't
        // stopped and restarted.
        if (state != kFaceOffVoting) {
          if (faceOffRound) faceOffRound->ResetDeferred();
          Made(faceOffRound);
          composition->ResetDeferred();
          state = kFaceOffVoting;
          ShowPhaseScreen();
        }
        // Made returns the existing screen, or builds one if the event comes before the screen was
        // shown.
        PostEvent(Made(faceOffRound), event);
        break;
      case ET_StartFaceScores:
        PostEvent(Made(faceOffRound), event);
        break;
      case ET_StartFinalScores:
        Enter(kFinalResults);
        break;
      case ET_CurrentState:
        PostEvent(wait, event);
        break;
      case ET_StartList:
      case ET_ListItem:
      case ET_EndList:
        // The bot's own list is of no use to the screens and is dropped before the state is looked
        // at.
        if (EventArgs::IntArg(event) == LIST_BOT) break;
        // Chooses by `state` and not by `current`. The state changes as soon as the phase command
        // arrives, so list items reach the new screen even while the old one is still stopping.
        if (state == kVoting) PostEvent(voting, event);
        if (state == kCategories) PostEvent(category, event);
        if (state == kFaceOffVoting) PostEvent(Made(faceOffRound), event);
        break;
      case ET_ChatCommand:
        if (chat) PostEvent(chat, event);
        // Here activity decides and not the state, so typed input goes to whichever screens are up
        // at that moment.
        if (composition->GetActive()) PostEvent(composition, event);
        if (voting->GetActive()) PostEvent(voting, event);
        if (category->GetActive()) PostEvent(category, event);
        if (faceOffRound && faceOffRound->GetActive()) PostEvent(faceOffRound, event);
        break;
      case ET_ChatNotice:
        if (chat) PostEvent(chat, event);
        break;
      case ET_ShowInstructions:
        // Made on first use and then kept until the room goes. It is started without touching
        // `current`, so the phase screen beneath it keeps running.
        if (!instructions) {
          instructions = new InstructionsScreen(this);
          instructions->Build();
          instructions->SetActive(0);
        }
        SendEventCode(instructions, ET_Start);
        break;
      case ET_ShowPhaseScreen:
        ShowPhaseScreen();
        break;
      case ET_Stopped:
        // Other handlers also report ET_Stopped, such as the instructions screen; only the end of
        // the phase screen may bring up the next one.
        if (from == current) {
          DeleteOnDemand(from);
          // Must be cleared before ShowPhaseScreen, which would otherwise post ET_Stop to a screen
          // that may just have been deleted.
          current = nullptr;
          ShowPhaseScreen();
        }
        break;
      default:
        break;
    }
    return 0;
  }
  // The state changes at once, the screen later. If two phases begin before the old screen has
  // gone, only the last one is shown.
  void Enter(State next) {
    state = next;
    PostEventCode(this, ET_ShowPhaseScreen);
  }
  void ShowPhaseScreen() {
    if (current) {
      PostEventCode(current, ET_Stop);
      return;
    }
    Msg start(ET_Start);
    switch (state) {
      case kCountdown:
        current = countdown;
        break;
      case kComposition:
        // The same screen serves both kinds of round: parameter 0 is 0 for a normal round and 1
        // for the face-off.
        start.SetParamLong(0, 0);
        current = composition;
        break;
      case kVoting:
        current = voting;
        break;
      case kCategories:
        current = category;
        break;
      case kFaceOffWait:
        current = faceOffWait;
        break;
      case kFaceOffIntro:
        current = Made(faceOffIntro);
        break;
      case kFaceOffPlayerRules:
      case kFaceOffVoterRules:
        // One rules screen for two states, told apart by the parameter: 0 for a player, 1 for a
        // voter.
        start.SetParamLong(0, state == kFaceOffPlayerRules ? 0 : 1);
        current = Made(faceOffRules);
        break;
      case kFaceOffComposition:
        start.SetParamLong(0, 1);
        current = composition;
        break;
      case kFaceOffVoting:
        current = Made(faceOffRound);
        break;
      case kFinalResults:
        current = Made(faceOffSummary);
        break;
      default:
        // States without a case of their own, kWaiting among them, show the wait screen.
        current = wait;
        break;
    }
    SendEvent(current, start);
  }
  // Takes the pointer by reference, so the new screen is stored in the member and later calls
  // return the same one.
  template <typename T>
  T* Made(T*& screen) {
    if (!screen) {
      screen = new T(this);
      screen->Build();
      screen->SetActive(0);
    }
    return screen;
  }
  // Compares addresses and clears the member, so that the next Made builds a fresh screen instead
  // of returning a deleted one.
  template <typename T>
  void DeleteIf(T*& screen, EventHandler* which) {
    if (screen && screen == which) {
      delete screen;
      screen = nullptr;
    }
  }
  // Does nothing for a screen that matches none of the four. The countdown, for example, is kept
  // and started again in the next round.
  void DeleteOnDemand(EventHandler* which) {
    DeleteIf(faceOffIntro, which);
    DeleteIf(faceOffRules, which);
    DeleteIf(faceOffRound, which);
    DeleteIf(faceOffSummary, which);
  }

  GameProtocol* proxy = nullptr;
  CountdownScreen* countdown = nullptr;
  CompositionScreen* composition = nullptr;
  VotingRound* voting = nullptr;
  CategoryScreen* category = nullptr;
  WaitScreen* wait = nullptr;
  InstructionsScreen* instructions = nullptr;
  FaceOffWaitScreen* faceOffWait = nullptr;
  FaceOffIntroScreen* faceOffIntro = nullptr;
  FaceOffInstructionsScreen* faceOffRules = nullptr;
  FaceOffRoundScreen* faceOffRound = nullptr;
  FaceOffSummaryScreen* faceOffSummary = nullptr;
  // The screen started last, until its ET_Stopped arrives; null means the next one may start at
  // once.
  EventHandler* current = nullptr;
  // Not set anywhere in this class. While it is null, chat events go only to the active screens.
  EventHandler* chat = nullptr;
  int state = kWaiting;
};

}  // namespace roundtest
