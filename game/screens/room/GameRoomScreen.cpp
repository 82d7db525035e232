/*
 * Runs the visible side of a game room as a state machine driven by events. Phase events from
 * proxy_ set state_ and request ET_ShowPhaseScreen; the current screen is then told to stop, and
 * only its ET_Stopped lets the screen of state_ start. Starting runs from the proxy to the
 * backdrop to the parent, while stopping runs from the proxy through the current screen, chat box,
 * score board and backdrop before the parent hears ET_Stopped. Build must come before any event,
 * since the handlers use the panels and the proxy without checking them. Some screens stay for the
 * object's lifetime; others are made when first needed and deleted once they have stopped.
 */
#include "game/screens/room/GameRoomScreen.h"

#include <new>

#include "duvo/core/EventArgs.h"
#include "duvo/core/xError.h"
#include "duvo/core/xErrorCodes.h"
#include "duvo/media/SharedConstants.h"
#include "duvo/media/SrfManager.h"
#include "game/net/GameProtocol.h"
#include "game/net/GameStatistics.h"
#include "game/screens/faceoff/FaceOffInstructionsScreen.h"
#include "game/screens/faceoff/FaceOffIntroScreen.h"
#include "game/screens/faceoff/FaceOffRoundScreen.h"
#include "game/screens/faceoff/FaceOffSummaryScreen.h"
#include "game/screens/faceoff/FaceOffWaitScreen.h"
#include "game/screens/presentation/Backdrop.h"
#include "game/screens/presentation/PictureLayer.h"
#include "game/screens/presentation/ScreenAlloc.h"
#include "game/screens/presentation/ScreenHost.h"
#include "game/screens/room/ChatBox.h"
#include "game/screens/room/ChooseGameScreen.h"
#include "game/screens/room/ControlPanel.h"
#include "game/screens/room/ScoreBoard.h"
#include "game/screens/rounds/RoundScreens.h"
#include "game/screens/sound/SoundEffectSet.h"

namespace {
constexpr const char* kFontFiles[2] = {"Zant____.ttf", "Zantsb__.ttf"};
constexpr const char* kFontPaths[2] = {"Fonts\\Zant____.ttf", "Fonts\\Zantsb__.ttf"};
constexpr int32_t kBotListKind = 8;
constexpr int32_t kVoteCommand = 1;
constexpr int32_t kCategoryCommand = 2;
constexpr const char* kNoVoteNow = "You can't enter a vote now.";
constexpr const char* kNoChoiceNow = "You can't choose a category now.";

// Raises an error if memory runs out, so callers get a built screen and never null. It is left
// inactive until an ET_Start reaches it.
template <typename T>
T* makeScreen(EventHandler* parent) {
  T* screen = xMadeOrRaise(new (std::nothrow) T(parent));
  screen->Build();
  screen->SetActive(0);
  return screen;
}

// A screen of the state, made when missing.
template <typename T>
T* onDemand(T*& screen, EventHandler* parent) {
  // The pointer is taken by reference, so the new screen lands in the caller's member and the next
  // call returns the same one.
  if (!screen) screen = makeScreen<T>(parent);
  return screen;
}
}  // namespace

GameRoomScreen::GameRoomScreen(EventHandler* parent) : EventHandler(parent) { GetScreenHost()->SetChatBox(nullptr); }

GameRoomScreen::~GameRoomScreen() {
  delete controlPanel_;
  delete chooser_;
  delete instructions_;
  delete wait_;
  delete countdown_;
  delete composition_;
  delete voting_;
  delete category_;
  delete faceOffWait_;
  delete faceOffIntro_;
  delete faceOffRules_;
  delete faceOffRound_;
  delete faceOffSummary_;
  delete scoreBoard_;
  // Withdrawn before the box is deleted, and only if the host still points to ours, so a chat box
  // registered by another object stays.
  if (GetScreenHost()->GetChatBox() == chatBox_) GetScreenHost()->SetChatBox(nullptr);
  delete chatBox_;
  delete proxy_;
  delete statistics_;
  delete effects_;
  delete backdrop_;
  // Gives back just the font entries Build found; -1 marks one that was not found and has no use
  // to release.
  if (SrfManager* resources = SrfManager::Get())
    for (int32_t entry : fontEntries_)
      if (entry >= 0) resources->RemoveUser(entry, this);
  delete layer_;
}

void GameRoomScreen::Build(xRect bounds) {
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
  backdrop_ = xMadeOrRaise(new (std::nothrow) Backdrop(this, 1));
  const xRect own = GetBounds();
  // The backdrop's rectangle is relative to this screen, so the origin moves to 0,0: bounds from
  // 10 to 650 across become 0 to 640.
  backdrop_->Init(xRect{0, 0, static_cast<int16_t>(own.right - own.left), static_cast<int16_t>(own.bottom - own.top)},
                  kBackdropDepth);
  effects_ = xMadeOrRaise(new (std::nothrow) SoundEffectSet(this, 1));
  effects_->Attach();
  statistics_ = xMadeOrRaise(new (std::nothrow) GameStatistics(this, true));
  statistics_->Attach();
  proxy_ = xMadeOrRaise(new (std::nothrow) GameProtocol(this, false));
  chatBox_ = xMadeOrRaise(new (std::nothrow) ChatBox(this));
  chatBox_->Setup(static_cast<int16_t>(kPanelDepth));
  chatBox_->SetActive(0);
  GetScreenHost()->SetChatBox(chatBox_);
  scoreBoard_ = xMadeOrRaise(new (std::nothrow) ScoreBoard(this));
  // The nickname is asked of proxy_ at each call rather than fixed here, so proxy_ has to exist
  // whenever the score board asks.
  scoreBoard_->Setup([this] { return proxy_->GetOwnNick(); }, kPanelDepth);
  scoreBoard_->SetActive(0);
  countdown_ = makeScreen<CountdownScreen>(this);
  composition_ = makeScreen<CompositionScreen>(this);
  voting_ = makeScreen<VotingRound>(this);
  category_ = makeScreen<CategoryScreen>(this);
  faceOffWait_ = xMadeOrRaise(new (std::nothrow) FaceOffWaitScreen(this));
  faceOffWait_->Build(kFaceOffWaitDepth);
  faceOffWait_->SetActive(0);
  controlPanel_ = xMadeOrRaise(new (std::nothrow) ControlPanel(this));
  controlPanel_->Setup(kControlPanelDepth);
  controlPanel_->SetActive(0);
}

int16_t GameRoomScreen::IsFaceOffRoundActive() const { return faceOffRound_ ? faceOffRound_->GetActive() : 0; }

WaitScreen* GameRoomScreen::Wait() { return onDemand(wait_, this); }

FaceOffRoundScreen* GameRoomScreen::FaceOffRound() { return onDemand(faceOffRound_, this); }

bool GameRoomScreen::MadeOnDemand(EventHandler* screen) const {
  return screen && (screen == wait_ || screen == faceOffIntro_ || screen == faceOffRules_ || screen == faceOffRound_ ||
                    screen == faceOffSummary_);
}

namespace {
template <typename T>
bool deleteIf(T*& screen, EventHandler* which) {
  // A null member never matches. The caller's || chain ends at the first screen deleted, and a
  // screen that is not one of its five is left alone.
  if (!screen || screen != which) return false;
  delete screen;
  screen = nullptr;
  return true;
}
}  // namespace

void GameRoomScreen::DeleteOnDemand(EventHandler* screen) {
  if (!screen) return;
  deleteIf(wait_, screen) || deleteIf(faceOffIntro_, screen) || deleteIf(faceOffRules_, screen) ||
      deleteIf(faceOffRound_, screen) || deleteIf(faceOffSummary_, screen);
}

// The request carries no state: ShowPhaseScreen reads state_ when it runs. If voting and then
// categories begin while an older screen is still leaving, only the categories screen is shown.
void GameRoomScreen::SetState(int32_t state) {
  state_ = state;
  PostEventCode(this, ET_ShowPhaseScreen);
}

// True means the event was a phase command and goes no further. On false HandleEvent tries
// HandleLists and then its own switch, which is how the proxy's ET_Started and ET_Stopped get
// through.
bool GameRoomScreen::HandlePhase(Msg& event) {
  switch (event.GetCode()) {
    case ET_CurrentState:
      PostEvent(Wait(), event);
      return true;
    case ET_GameJoined:
      backdrop_->PlayElement(0);
      backdrop_->ShowBackground();
      SetState(kWaiting);
      return true;
    case ET_StartGame:
      SetState(kCountdown);
      return true;
    case ET_StartCompRound:
      composition_->ResetDeferred();
      SetState(kComposition);
      return true;
    case ET_StartVotingRound:
      voting_->ResetDeferred();
      SetState(kVoting);
      return true;
    case ET_StartScores:
      PostEvent(voting_, event);
      return true;
    case ET_StartCategories:
      // The reset comes before the event is passed on, so it affects what an earlier round left
      // behind and not this round's start.
      category_->ResetDeferred();
      PostEvent(category_, event);
      SetState(kCategories);
      return true;
    case ET_StartFaceoffWait:
      faceOffWait_->ResetDeferred();
      PostEvent(faceOffWait_, event);
      SetState(kFaceOffWait);
      return true;
    case ET_StartFaceoff:
      SetState(kFaceOffIntro);
      return true;
    case ET_StartRulesFaceoffPlayer:
      SetState(kFaceOffPlayerRules);
      return true;
    case ET_StartRulesFaceoffVoter:
      SetState(kFaceOffVoterRules);
      return true;
    case ET_StartFaceoffCompRound:
      composition_->ResetDeferred();
      if (faceOffRound_) faceOffRound_->ResetDeferred();
      SetState(kFaceOffComposition);
      return true;
    case ET_StartFaceoffVotingRound:
      // Only the first start of the round resets and switches. A repeat is just passed on, so it
      // does not discard what the screen has gathered for this round.
      if (state_ != kFaceOffVoting) {
        if (faceOffRound_) faceOffRound_->ResetDeferred();
        // Makes the screen now if it is missing; a new one needs no reset, which is why the line
        // above only resets an existing one.
        FaceOffRound();
        composition_->ResetDeferred();
        state_ = kFaceOffVoting;
        SendEventCode(this, ET_ShowPhaseScreen);
      }
      PostEvent(FaceOffRound(), event);
      return true;
    case ET_StartFaceScores:
      PostEvent(FaceOffRound(), event);
      return true;
    case ET_StartFinalScores:
      SetState(kFinalResults);
      return true;
    default:
      return false;
  }
}

bool GameRoomScreen::HandleLists(Msg& event) {
  const int32_t code = event.GetCode();
  if (code != ET_StartList && code != ET_ListItem && code != ET_EndList) return false;
  // Lists of this kind are consumed here and reach no screen.
  if (event.GetParamLong(0) == kBotListKind) return true;
  // Chosen by state_ and not by current_, because the round's screen may still be waiting for the
  // previous one to leave when its lists arrive. In other states the list is dropped, though it
  // still counts as handled.
  if (state_ == kVoting) {
    PostEvent(voting_, event);
  } else if (state_ == kCategories) {
    PostEvent(category_, event);
  } else if (state_ == kFaceOffVoting) {
    PostEvent(FaceOffRound(), event);
  }
  return true;
}

// Returns the screen for state_, making it if needed. mode becomes the first parameter of
// ET_Start, and -1 means the parameter is left out. The composition screen serves two states and
// tells them apart by it: 0 for kComposition, 1 for kFaceOffComposition.
EventHandler* GameRoomScreen::ScreenOfState(int16_t* mode) {
  *mode = -1;
  switch (state_) {
    case kWaiting:
      return Wait();
    case kCountdown:
      return countdown_;
    case kComposition:
      *mode = 0;
      return composition_;
    case kVoting:
      return voting_;
    case kCategories:
      return category_;
    case kFaceOffWait:
      return faceOffWait_;
    case kFaceOffIntro:
      return onDemand(faceOffIntro_, this);
    case kFaceOffPlayerRules:
    case kFaceOffVoterRules:
      *mode = state_ == kFaceOffPlayerRules ? FaceOffInstructionsScreen::kFaceOffPlayer
                                            : FaceOffInstructionsScreen::kVoter;
      return onDemand(faceOffRules_, this);
    case kFaceOffComposition:
      *mode = 1;
      return composition_;
    case kFaceOffVoting:
      return FaceOffRound();
    case kFinalResults:
      return onDemand(faceOffSummary_, this);
    default:
      // A state without a screen, such as kNew, becomes kWaiting, so state_ and the visible screen
      // agree.
      state_ = kWaiting;
      return Wait();
  }
}

void GameRoomScreen::ShowPhaseScreen() {
  if (!panelsShown_) {
    // The wait screen's ET_Started also sets panelsShown_, so this asks for the panels when play
    // is entered at a later phase. kWaiting, kCountdown and kFaceOffWait do not count; the range
    // covers states 10 to 15.
    const bool roundState = state_ == kComposition || state_ == kVoting || state_ == kCategories ||
                            (state_ >= kFaceOffIntro && state_ <= kFinalResults);
    if (roundState) {
      PostEventCode(this, ET_ShowScores);
      PostEventCode(this, ET_ShowChat);
      panelsShown_ = 1;
    }
  }
  // One screen at a time: with one still up, this only asks it to stop. Its ET_Stopped clears
  // current_ in OnStopped and sends ET_ShowPhaseScreen again, and that second pass reaches the
  // code below.
  if (current_) {
    PostEventCode(current_, ET_Stop);
    return;
  }
  int16_t mode = -1;
  EventHandler* screen = ScreenOfState(&mode);
  // Set before ET_Start goes out, so events that arrive while the screen is starting already find
  // it as the current one.
  current_ = screen;
  Msg start(ET_Start);
  if (mode >= 0) start.SetParamLong(0, mode);
  SendEvent(screen, start);
}

// The sender tells which step has finished. The chooser and the instructions stand outside the
// stop chain: each is deleted and reported to the parent on its own. A control panel that stops
// matches no branch and is simply kept.
void GameRoomScreen::OnStopped(EventHandler* sender) {
  if (chooser_ && sender == chooser_) {
    delete chooser_;
    chooser_ = nullptr;
    PostEventCode(GetParent(), ET_ChooserDone);
  } else if (instructions_ && sender == instructions_) {
    delete instructions_;
    instructions_ = nullptr;
    PostEventCode(GetParent(), ET_InstructionsDone);
  } else if (sender == proxy_) {
    // Nothing on screen (the game ended in the room chooser, say): nothing
    // will answer a stop, so the chain goes straight on to the chat box.
    if (current_) {
      PostEventCode(current_, ET_Stop);
    } else {
      StopPanelsFrom(chatBox_);
    }
  } else if (current_ && sender == current_) {
    // During shutdown no next screen is wanted, so the chain moves on to the panels. The screen is
    // not deleted here; the destructor takes care of it.
    if (state_ == kStopping) {
      StopPanelsFrom(chatBox_);
      return;
    }
    // The face-off round screen can still be leaving when the next face-off
    // voting round begins (a short composition round): it then holds that
    // round's start and lists, so it is shown again rather than made afresh.
    if (!(current_ == faceOffRound_ && state_ == kFaceOffVoting)) DeleteOnDemand(current_);
    current_ = nullptr;
    // Shows the screen of state_ as it is now, which may be later than the state that asked for
    // the stop.
    SendEventCode(this, ET_ShowPhaseScreen);
  } else if (sender == chatBox_) {
    StopPanelsFrom(scoreBoard_);
  } else if (sender == scoreBoard_) {
    StopPanelsFrom(backdrop_);
  } else if (sender == backdrop_) {
    PostEventCode(GetParent(), ET_Stopped);
    SetActive(0);
  }
}

// The rest of the stop chain from `panel`: the chat box, the score board,
// then the backdrop. A panel that was never shown has nothing to hide and
// would not answer, so the chain steps over it.
void GameRoomScreen::StopPanelsFrom(EventHandler* panel) {
  if (panel == chatBox_) {
    if (chatBox_->GetActive()) {
      PostEventCode(chatBox_, ET_Stop);
      return;
    }
    // Moves on in the same call. With the chat box hidden and the score board up, one ET_Stop goes
    // to the score board, and its ET_Stopped brings OnStopped back here for the backdrop.
    panel = scoreBoard_;
  }
  if (panel == scoreBoard_) {
    if (scoreBoard_->GetActive()) {
      PostEventCode(scoreBoard_, ET_Stop);
      return;
    }
  }
  // Reached when the backdrop is next or the score board was not up. The category art and element
  // 0 are ended before the backdrop is asked to stop; its answer completes the chain.
  backdrop_->HideCategoryArt();
  backdrop_->StopElement(0);
  PostEventCode(backdrop_, ET_Stop);
}

void GameRoomScreen::RouteChatCommand(Msg& event) {
  const bool chatActive = chatBox_->GetActive() != 0;
  if (chatActive) PostEvent(chatBox_, event);
  // More than one screen may be active, and each active one gets the command. faceOffRound_ may be
  // null, as it is made on demand.
  EventHandler* rounds[] = {composition_, voting_, category_, faceOffRound_};
  for (EventHandler* screen : rounds)
    if (screen && screen->GetActive()) PostEvent(screen, event);
  const int32_t kind = event.GetParamLong(0);
  // Voting can be open on either the ordinary or the face-off screen. A vote command while neither
  // is open produces kNoVoteNow; commands other than votes and category choices are never refused
  // here.
  const bool canVote = (voting_->GetActive() && voting_->IsVotingOpen()) ||
                       (faceOffRound_ && faceOffRound_->GetActive() && faceOffRound_->IsVotingOpen());
  const bool canChoose = category_->GetActive() && category_->IsChoosingOpen();
  const char* refusal = nullptr;
  if (kind == kVoteCommand && !canVote) refusal = kNoVoteNow;
  if (kind == kCategoryCommand && !canChoose) refusal = kNoChoiceNow;
  if (chatActive && refusal) {
    char own[64], bot[64];
    // The refusal is built as a chat line and posted straight to our own chat box, not handed to
    // the proxy.
    Msg line = EventArgs::MakeChat(ET_ChatLine, 0, proxy_->GetOwnNick(own, sizeof own),
                                   proxy_->GetBotNick(bot, sizeof bot), refusal);
    PostEvent(chatBox_, line);
  }
}

void GameRoomScreen::OpenChooser(Msg& event) {
  if (!chooser_) {
    chooser_ = xMadeOrRaise(new (std::nothrow) ChooseGameScreen(this));
    chooser_->Setup(kChooserDepth);
    chooser_->SetActive(0);
  }
  // A copy with only the code changed, so the dispatch information in the parameters reaches the
  // chooser while the caller's event stays as it was.
  Msg start = event;
  start.SetCode(ET_Start);
  PostEvent(chooser_, start);
}

void GameRoomScreen::ShowInstructions() {
  if (!instructions_) instructions_ = makeScreen<InstructionsScreen>(this);
  SendEventCode(instructions_, ET_Start);
}

int GameRoomScreen::HandleEvent(Msg& event) {
  EventHandler* sender = event.GetSender();
  const int32_t code = event.GetCode();
  // The proxy's phase and list events are taken first, and the same codes from any other sender go
  // to the switch. Proxy events that neither handler takes, such as score changes, continue below.
  if (sender == proxy_ && (HandlePhase(event) || HandleLists(event))) return 0;
  switch (code) {
    case ET_Start:
      if (sender == GetParent()) {
        SetActive(1);
        effects_->PreloadAll();
        // Cleared at each start, so the next game asks for the chat box and score board again.
        panelsShown_ = 0;
        PostEventCode(proxy_, ET_Start);
        PostEvent(statistics_, event);
      }
      break;
    case ET_Started:
      if (sender == proxy_) {
        // The backdrop waits until the proxy has started, and the parent hears ET_Started only
        // once the backdrop is up too.
        PostEventCode(backdrop_, ET_Start);
      } else if (sender == backdrop_) {
        PostEventCode(GetParent(), ET_Started);
      } else if (wait_ && sender == wait_) {
        panelsShown_ = 1;
      }
      break;
    case ET_Stop:
      if (sender == GetParent()) {
        // Set before the stop is posted: from here ET_ShowPhaseScreen is ignored, and the current
        // screen's ET_Stopped continues the shutdown instead of bringing up another screen.
        state_ = kStopping;
        PostEventCode(proxy_, ET_Stop);
        PostEvent(statistics_, event);
      }
      break;
    case ET_Stopped:
      OnStopped(sender);
      break;
    case ET_ShowPhaseScreen:
      if (state_ != kStopping) ShowPhaseScreen();
      break;
    case ET_ChooseRoom:
      OpenChooser(event);
      break;
    case ET_RoomChosen:
      PostEvent(GetParent(), event);
      break;
    case ET_ShowInstructions:
      ShowInstructions();
      break;
    case ET_ShowControlPanel:
      PostEventCode(controlPanel_, ET_Start);
      break;
    case ET_ShowChat:
      PostEventCode(chatBox_, ET_Start);
      break;
    case ET_ShowScores:
      PostEventCode(scoreBoard_, ET_Start);
      break;
    case ET_ScoreSet:
    case ET_ShowScoreChanges:
    case ET_ScoreGain:
      PostEvent(scoreBoard_, event);
      break;
    case ET_ChatNotice:
      PostEvent(chatBox_, event);
      break;
    case ET_TakeFocus:
      // The control panel has closed: the keys go back to the screen under it.
      if (chooser_ && chooser_->GetActive()) {
        SendEventCode(chooser_, ET_TakeFocus);
      } else if (current_ && current_->GetActive() && current_ != countdown_) {
        SendEventCode(current_, ET_TakeFocus);
      } else if (chatBox_->GetActive()) {
        SendEventCode(chatBox_, ET_TakeFocus);
      }
      break;
    case ET_DialogClosed:
      PostEventCode(controlPanel_, ET_Stop);
      break;
    case ET_NewRoom:
      // With the chooser already up the player is choosing a room, so closing the panel is enough
      // and the parent is not asked again.
      if (chooser_ && chooser_->GetActive()) {
        PostEventCode(controlPanel_, ET_Stop);
      } else {
        PostEventCode(GetParent(), ET_NewRoom);
      }
      break;
    case ET_ChatCommand:
      RouteChatCommand(event);
      break;
    case ET_ChatLine:
      // A line heard in the room reaches the chat box through the chat
      // box's own proxy; the copy our proxy hears is not shown again.
      if (event.GetSender() == proxy_) break;
      [[fallthrough]];
    case ET_ChatSend:
      // Both lines heard and lines to send are dropped while the chat box is not active.
      if (chatBox_->GetActive()) PostEvent(chatBox_, event);
      break;
    default:
      break;
  }
  return 0;
}
