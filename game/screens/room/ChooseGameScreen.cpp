/*
 * Runs the room chooser from its entry to the hand-over of the room by answering events from the
 * proxy, the timers, the picture layer and the buttons. Start resets the state and starts the
 * proxy, whose ET_Started leads into the lobby, while the cue of cel 0 brings up the options page.
 * Closing has two halves that may end in either order, the closing picture and the proxy's
 * ET_LeftGameRoom, and the later one calls FinishClosing. The room taken sits in a record at file
 * level, so it does not depend on the screen's own room list, which is emptied on the way out.
 */
#include "game/screens/room/ChooseGameScreen.h"

#include <new>

#include "duvo/core/EventArgs.h"
#include "duvo/core/EventCodes.h"
#include "duvo/core/xError.h"
#include "duvo/core/xTimerService.h"
#include "duvo/gfx/AnimationList.h"
#include "duvo/media/SharedConstants.h"
#include "duvo/media/SrfManager.h"
#include "game/core/GameClientServices.h"
#include "game/core/GameStrings.h"
#include "game/net/GameProtocol.h"
#include "game/screens/presentation/ClipSequencer.h"
#include "game/screens/presentation/KeyboardFocus.h"
#include "game/screens/presentation/PictureLayer.h"
#include "game/screens/presentation/ScreenAlloc.h"
#include "game/screens/room/ChooseGameStrings.h"
#include "game/screens/room/ControlPanel.h"
#include "game/screens/sound/SoundEffectSet.h"
#include "game/screens/sound/SoundPlayer.h"
#include "game/screens/widgets/ButtonControl.h"
#include "game/screens/widgets/ButtonStyle.h"
#include "game/screens/widgets/ScrollingListBox.h"
#include "game/screens/widgets/TextEntryField.h"
#include "game/startup/DispatchInfo.h"

namespace {
GameRoomRecord gChosenRoom = [] {
  GameRoomRecord r;
  r.Clear();
  return r;
}();
// Kept outside the screen, so a second chooser stays quiet until ResetChooserWelcome clears it.
bool gWelcomePlayed = false;

constexpr int16_t kClips[] = {1216, 1217, 1221, 1223, 1224, 1225, 1243, 1244, 1245, 1246, 1247, 1248};
constexpr double kHostVoiceRaise = 2.5;
const xColor kPushLabel(170, 0, 0);
const xColor kMarkedGrey(128, 128, 128);
const xColor kSpecialGreen(0, 204, 51);

constexpr const char* kRadioStyle = "ChooseGameRadioButton";
constexpr const char* kSmallPushStyle = "ChooseGamePushButtonSmall";
constexpr const char* kBigPushStyle = "ChooseGamePushButtonBig";

// Fills the shared styles by name. Setup calls this before it makes the buttons that refer to
// those names.
void setUpStyles() {
  ButtonStyle* radio = GetButtonStyle(kRadioStyle);
  radio->SetPictureId(ChooseGameScreen::kPicture);
  radio->SetStateFrames(33, 31, -1, -1, -1, -1);
  ButtonStyle* small = GetButtonStyle(kSmallPushStyle);
  small->SetPictureId(ChooseGameScreen::kPicture);
  small->SetStateFrames(17, 19, -1, -1, -1, -1);
  ButtonStyle* big = GetButtonStyle(kBigPushStyle);
  big->SetPictureId(ChooseGameScreen::kPicture);
  big->SetStateFrames(21, 23, -1, -1, -1, -1);
  for (ButtonStyle* push : {small, big}) {
    push->SetLabelStyle(5, 22, 0, kPushLabel, 1);
    push->SetState3LabelOffset(xPoint(0, -1));
    push->SetState5LabelOffset(xPoint(2, 2));
  }
}
}  // namespace

GameRoomRecord& ChosenRoomRecord() { return gChosenRoom; }
void ResetChooserWelcome() { gWelcomePlayed = false; }

ChooseGameScreen::ChooseGameScreen(EventHandler* parent) : EventHandler(parent) {}

ChooseGameScreen::~ChooseGameScreen() {
  rooms_.Clear();
  // Deleting null does nothing, which covers an adult radio that was not made and a screen
  // destroyed before Setup.
  for (ButtonControl*& radio : radios_) delete radio;
  for (ButtonControl* button : {back_, continue_, find_, findFriends_, goTo_, chooseRoom_}) delete button;
  delete entry_;
  delete list_;
  delete clips_;
  delete closingTimer_;
  delete idleTimer_;
  delete focus_;
  delete proxy_;
  delete layer_;
}

void ChooseGameScreen::Setup(int32_t depthBase) {
  depth_ = depthBase;
  // The nothrow new gives null when memory runs out, and xMadeOrRaise gets to deal with that
  // before the pointer is used.
  proxy_ = xMadeOrRaise(new (std::nothrow) GameProtocol(this, false));
  focus_ = xMadeOrRaise(new (std::nothrow) KeyboardFocus(this, 0));
  idleTimer_ = xMadeOrRaise(new (std::nothrow) xTimerService(this));
  closingTimer_ = xMadeOrRaise(new (std::nothrow) xTimerService(this));
  layer_ = xMadeOrRaise(new (std::nothrow) PictureLayer(this, 0));
  layer_->Load(kPicture, crectDefaultBounds, 0, nullptr);
  clips_ = xMadeOrRaise(new (std::nothrow) ClipSequencer(this));
  clips_->Init();
  for (int16_t clip : kClips) clips_->AddClip(clip);
  setUpStyles();

  // Makes one button, ten above the base depth: with a base of 100 the buttons sit at 110, the
  // entry and the list at 105.
  auto make = [&](const char* style, int32_t kind, int32_t base, int32_t labelStyle, const char* label) {
    ButtonControl* button = xMadeOrRaise(new (std::nothrow) ButtonControl(this));
    button->Setup(base, labelStyle, label, style, kind, depth_ + 10);
    return button;
  };
  radios_[kRadioClean] = make(kRadioStyle, ButtonControl::kRadio, 27, 6130, "");
  // For a player who is not an adult this slot stays null. ShowButton and HideButton skip null, so
  // loops over the radios need no check of their own.
  if (GetGameClientServices()->IsAdult()) radios_[kRadioAdult] = make(kRadioStyle, ButtonControl::kRadio, 29, 6150, "");
  radios_[kRadioChooseForMe] = make(kRadioStyle, ButtonControl::kRadio, 37, 6200, "");
  radios_[kRadioLetMeChoose] = make(kRadioStyle, ButtonControl::kRadio, 39, 6220, "");
  radios_[kRadioFindFriends] = make(kRadioStyle, ButtonControl::kRadio, 41, 6240, "");
  back_ = make(kSmallPushStyle, ButtonControl::kPush, 13, 7020, "\xAB Back");
  continue_ = make(kSmallPushStyle, ButtonControl::kPush, 15, 7030, "Continue \xBB");
  find_ = make(kSmallPushStyle, ButtonControl::kPush, 90, 7060, "Find");
  findFriends_ = make(kBigPushStyle, ButtonControl::kPush, 84, 7040, GameString(STR_CG_FIND_FRIENDS_BUTTON).c_str());
  goTo_ = make(kBigPushStyle, ButtonControl::kPush, 96, 7070, "");
  chooseRoom_ = make(kBigPushStyle, ButtonControl::kPush, 98, 7050, GameString(STR_CG_CHOOSE_ROOM_BUTTON).c_str());

  entry_ = xMadeOrRaise(new (std::nothrow) TextEntryField(this));
  entry_->Create(111, kPicture, 88, 88, 88, 12, static_cast<int16_t>(depth_ + 5), 0);

  list_ = xMadeOrRaise(new (std::nothrow) ScrollingListBox(this));
  list_->Create(50, 109, kPicture, 0, 0, 60, 200, 4, depth_ + 5, 0);
  list_->SetTextCelFrames(80, 82, 0, 0);
  list_->AddScrollButtons(kPicture, 62, 7000, 68, 66, 64, 7010, 72, 70);
  list_->AddSlider(kPicture, 74, 6990, 0, 0, 76, 76);
  list_->SetMarkedLook(&kMarkedGrey, nullptr);
  list_->SetValueLook(&kSpecialGreen, nullptr);

  layer_->SetText(38, GameString(STR_CG_KEEP_IT_CLEAN).c_str());
  layer_->SetText(39, GameString(STR_CG_ADULT_LANGUAGE).c_str());
  layer_->SetText(44, GameString(STR_CG_PARENTAL).c_str());
  layer_->SetText(41, GameString(STR_CG_CHOOSE_FOR_ME).c_str());
  layer_->SetText(42, GameString(STR_CG_LET_ME_CHOOSE).c_str());
  layer_->SetText(43, GameString(STR_CG_FIND_FRIENDS).c_str());
  layer_->SetText(110, GameString(STR_CG_FIND_MY_FRIEND).c_str());
  for (int16_t field : {34, 35, 36}) layer_->SetText(field, GameString(STR_CG_GAMEPLAY_OPTIONS).c_str());
  layer_->SetText(37, GameString(STR_CG_KIND_OF_GAME).c_str());
  layer_->SetText(40, GameString(STR_CG_ROOM_OPTIONS).c_str());
  layer_->SetText(118, GameString(STR_CG_LOADING).c_str());
  layer_->SetText(45, GameString(STR_CG_ROOM_NAME).c_str());
  layer_->SetText(46, GameString(STR_CG_PLAYERS).c_str());
  layer_->SetText(47, GameString(STR_CG_HIGH_SCORE).c_str());
  layer_->SetText(48, GameString(STR_CG_MODE).c_str());
  layer_->SetText(49, GameString(STR_CG_FILTER).c_str());
}

void ChooseGameScreen::ApplySoundSettings() {
  GameClientServices* services = GetGameClientServices();
  // The volume setting is a step, turned into a percentage and then a fraction: 60 percent becomes
  // 0.6. The other settings say whether a sound is on while the setters ask whether it is muted,
  // so a stored 1 is passed as 0.
  SetMasterSoundVolume(VolumePercentOfStep(services->GetPlayerSettingInt(cKeyVolume, 3)) / 100.0);
  SetHostVoiceMuted(services->GetPlayerSettingInt(cKeyHostVoice, 1) ? 0 : 1);
  SetMusicMuted(services->GetPlayerSettingInt(cKeyBackgroundMusic, 1) ? 0 : 1);
  SoundEffectSet::SetEffectsMuted(services->GetPlayerSettingInt(cKeySoundEffects, 1) ? 0 : 1);
}

void ChooseGameScreen::Start(const Msg& event) {
  if (started_) return;
  ApplySoundSettings();
  SetActive(1);
  // Only the pointer is kept, so the dispatch information must stay alive until OnProxyStarted has
  // read it.
  dispatch_ = static_cast<const DispatchInfo*>(EventArgs::PointerArg(event, 0));
  gChosenRoom.Clear();
  continueShown_ = selectionUnusable_ = listStarted_ = listComplete_ = lobbyLoggedOn_ = leftLobby_ = 0;
  closingDone_ = closing_ = roomTaken_ = userAction_ = returningByBack_ = goToShown_ = 0;
  // While this is 1 RefreshList returns at once, so rooms that arrive before the list is shown are
  // stored without touching the list box.
  listHidden_ = 1;
  rooms_.Clear();
  clipsPlayed_.clear();
  idleMs_ = kIdleMs;
  PostEventCode(proxy_, ET_Start);
  focus_->FlushEvents();
  focus_->TakeFocus();
  layer_->ShowCel(0, 1, kEntryHoldAtEnd, static_cast<int16_t>(depth_), kCelRate, xPoint());
  // Read before it is raised so that OnStop can put it back. A saved volume of 0.3 is raised to
  // 0.75 for the time the chooser is up.
  savedHostVoice_ = GetSoundVolume(kHostVoiceChannel);
  SetSoundVolume(kHostVoiceChannel, savedHostVoice_ * kHostVoiceRaise);
  if (!gWelcomePlayed) {
    gWelcomePlayed = true;
    clips_->Play(1224);
  }
  idleTimer_->Clear(0);
}

void ChooseGameScreen::OnCelCue(int16_t cel) {
  // Cel 0 is shown again as the stand-by picture when closing takes long. Without the test of
  // closing_ its cue would bring the options page back.
  if (cel != 0 || started_ || closing_) return;
  ShowPage(kOptions);
  started_ = 1;
  PostEventCode(GetParent(), ET_Started);
  PostEventCode(this, ET_ListSelect);
}

void ChooseGameScreen::OnCelDone(int16_t cel) {
  // A background without art ends at once instead of holding.
  if (cel == 0 && !started_ && !closing_) OnCelCue(0);
  // Cel 7 is the closing picture put up by OnStop. closingDone_ goes from 0 to 1 here, so a
  // repeated end posts nothing more, and to 2 when ET_ChooserClosing arrives.
  if (cel == 7 && closing_ && !closingDone_) {
    closingDone_ = 1;
    PostEventCode(this, ET_Stopped);
  }
}

void ChooseGameScreen::OnProxyStarted() {
  GameRoomRecord lobby;
  lobby.Clear();
  // Only the first server is used. Without dispatch information or servers the cleared record is
  // still sent.
  if (dispatch_ && dispatch_->gameListServerCount > 0) {
    const GameListServerInfo& server = dispatch_->gameListServers[0];
    CopyRoomText(lobby.serverName, server.serverName);
    lobby.port = server.port;
    CopyRoomText(lobby.serverPassword, server.password);
    CopyRoomText(lobby.channelName, server.channelName.c_str());
    CopyRoomText(lobby.channelPassword, server.channelPassword.c_str());
    CopyRoomText(lobby.botNick, server.botNickname.c_str());
  }
  Msg enter = EventArgs::MakeRecord(ET_EnterGameRoom, &lobby, sizeof lobby);
  PostEvent(proxy_, enter);
}

void ChooseGameScreen::RestartIdle() {
  // The old countdown is dropped first, so the full idleMs_ runs from the latest call: at 60000,
  // one minute after the last action that came through here.
  idleTimer_->Clear(0);
  idleTimer_->Set(0, idleMs_, 0);
}

void ChooseGameScreen::PlayClipOnce(int32_t clip) {
  // The list of played clips is emptied by Start, so a clip can be heard again the next time the
  // chooser opens. The welcome goes straight to the sequencer and is not recorded here.
  for (int32_t played : clipsPlayed_)
    if (played == clip) return;
  clipsPlayed_.push_back(clip);
  clips_->Play(clip);
}

void ChooseGameScreen::ShowButton(ButtonControl* button, int16_t& shown) {
  // The flag is the caller's own, passed by reference. It changes before the event is posted, so a
  // second call in a row posts nothing.
  if (!button || shown) return;
  shown = 1;
  PostEventCode(button, ET_Start);
}

void ChooseGameScreen::HideButton(ButtonControl* button, int16_t& shown) {
  if (!button || !shown) return;
  shown = 0;
  PostEventCode(button, ET_Stop);
}

void ChooseGameScreen::ShowContinue() {
  if (continueShown_) return;
  continueShown_ = 1;
  PostEventCode(continue_, ET_Start);
}

void ChooseGameScreen::HideContinue() {
  if (!continueShown_) return;
  continueShown_ = 0;
  PostEventCode(continue_, ET_Stop);
}

void ChooseGameScreen::SetStatus(const char* text) {
  // Keeps a copy, which StatusText hands out later; null counts as an empty text.
  status_ = text ? text : "";
  SetPanelText(112, status_.c_str());
}

void ChooseGameScreen::SetPanelText(int16_t field, const char* text) {
  layer_->SetText(field, text);
  layer_->RedrawCel(kOptionsPanelCel);
}

void ChooseGameScreen::ClearRoomInfo() {
  for (int16_t field = 113; field <= 117; ++field) SetPanelText(field, "");
  SetStatus("");
}

void ChooseGameScreen::OnStop() {
  // With started_ at 0, ET_TakeFocus no longer takes the keys back during closing.
  started_ = 0;
  HidePage(page_, kNoPage);
  page_ = kNoPage;
  layer_->HideCel(-1);
  // When a room has been taken, the end of this cel is what OnCelDone turns into ET_Stopped, the
  // next step of closing.
  layer_->ShowCel(7, 9, 1, static_cast<int16_t>(depth_ + 50), kCelRate, xPoint());
  clips_->StopAll();
  SetSoundVolume(kHostVoiceChannel, savedHostVoice_);
}

void ChooseGameScreen::OnStopped() {
  rooms_.Clear();
  for (int32_t r = 0; r < kRadios; ++r) HideButton(radios_[r], radioShown_[r]);
  HideButton(back_, backShown_);
  HideContinue();
  HideButton(findFriends_, findFriendsShown_);
  // Posted to itself instead of finishing here, so the stop events posted to the buttons above are
  // in the queue ahead of it.
  PostEventCode(this, ET_ChooserClosing);
}

void ChooseGameScreen::FinishClosing() {
  // If the lobby was left in time, this keeps the stand-by picture from appearing after the
  // chooser has closed.
  closingTimer_->Clear(0);
  PostEventCode(proxy_, ET_Stop);
  PostEventCode(GetParent(), ET_Stopped);
  layer_->HideCel(-1);
  if (SrfManager* resources = SrfManager::Get()) resources->ApplyReplacements();
  SetActive(0);
  // The room travels as a copy; ET_Stopped goes first, so the owner hears
  // that the chooser closed before it hears the room.
  Msg chosen = EventArgs::MakeRecord(ET_RoomChosen, &gChosenRoom, sizeof gChosenRoom);
  PostEvent(GetParent(), chosen);
}

// Several children send the same codes, so most cases check the sender first: ET_Started from the
// proxy enters the lobby, while from the list it turns on the cell clicks. The result is always 0.
int ChooseGameScreen::HandleEvent(Msg& event) {
  EventHandler* sender = event.GetSender();
  switch (event.GetCode()) {
    case ET_Start:
      Start(event);
      break;
    case ET_Started:
      if (sender == proxy_) OnProxyStarted();
      if (sender == list_) list_->EnableCellClicks(1);
      break;
    case ET_Stop:
      // Choose posts this to the screen itself, and the parent may send it too; a stop from
      // elsewhere is ignored.
      if (sender == this || sender == GetParent()) OnStop();
      break;
    case ET_Stopped:
      if (sender == this) OnStopped();
      break;
    case ET_ChooserClosing:
      // The screen's own half of closing is done. If the lobby was left earlier, leftLobby_ is
      // already 1 and closing finishes here; otherwise ET_LeftGameRoom finds the 2 and finishes
      // it.
      closingDone_ = 2;
      if (leftLobby_) FinishClosing();
      break;
    case ET_LeftGameRoom:
      if (sender != proxy_) break;
      leftLobby_ = 1;
      if (closingDone_ == 2) FinishClosing();
      break;
    case ET_TimerExpired:
      if (sender == idleTimer_) OnIdle();
      // Reached when closing has lasted kClosingMs, three seconds. The stand-by cels get depths 60
      // and 61 above the base, apart from the closing picture at 50.
      if (sender == closingTimer_ && closing_) {
        layer_->SetText(7, GameString(STR_CG_STAND_BY).c_str());
        layer_->SetText(8, GameString(STR_CG_LOGGING_ON).c_str());
        layer_->ShowCel(0, 1, kEntryHoldAtEnd, static_cast<int16_t>(depth_ + 60), kCelRate, xPoint());
        layer_->ShowCel(1, 3, kEntryHoldAtEnd, static_cast<int16_t>(depth_ + 61), kCelRate, xPoint());
      }
      break;
    case ET_CelCue:
      OnCelCue(EventArgs::ShortArg(event));
      break;
    case ET_CelDone:
      OnCelDone(EventArgs::ShortArg(event));
      break;
    case ET_LogOntoGameRoomDone:
      if (sender == proxy_) lobbyLoggedOn_ = 1;
      break;
    case ET_StartList:
      if (sender == proxy_ && event.GetParamLong(0) == LIST_BOT) OnStartList(event);
      break;
    case ET_ListItem:
      if (sender == proxy_ && event.GetParamLong(0) == LIST_BOT) OnListItem(event);
      break;
    case ET_EndList:
      // A list that ends during closing is dropped, since OnEndList could otherwise show Continue
      // again or report that no room is free.
      if (sender == proxy_ && event.GetParamLong(0) == LIST_BOT && !closing_) OnEndList();
      break;
    case ET_ListSelect:
      OnListSelect();
      break;
    case ET_ButtonClicked:
      OnButtonClicked(sender);
      break;
    case ET_ButtonChecked:
      OnButtonChecked(sender);
      break;
    case ET_Key:
      // The friend's name entry hands on every key it took.
      if (sender == focus_ || sender == entry_) OnKey(EventArgs::Key(event));
      break;
    case ET_TakeFocus:
      // The keys come back to the chooser when a panel over it has closed.
      if (started_) {
        // On the find page the name entry gets the keys and passes them on to the chooser; on the
        // other pages the focus object takes them directly.
        if (page_ == kFindFriend) {
          PostEventCode(entry_, ET_TakeFocus);
        } else {
          focus_->TakeFocus();
        }
      }
      break;
    case ET_PlayerFound:
      if (sender == proxy_) OnPlayerFound(event);
      break;
    case ET_PlayerNotFound:
      if (sender == proxy_) OnPlayerNotFound(event);
      break;
    default:
      break;
  }
  return 0;
}
