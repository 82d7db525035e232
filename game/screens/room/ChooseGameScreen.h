#pragma once
// The room chooser: the screen on which the player picks a game room. It
// logs on to the lobby (the channel of the first game-list server), whose
// bot lists the rooms; the player chooses clean or adult language and either
// has a room chosen, picks one from the list or finds a friend by name. The
// room taken is logged onto after the chooser has logged off the lobby and
// closed: ET_Stopped, then ET_RoomChosen {0 block: the room record} to the
// parent, in that order.
//
// Pages: 0 options, 1 room list, 2 find a friend, 3 none. The list shows at
// most as many rooms as the list box holds (its visible and extra rows), so
// every row keeps its own room. Game thread only.

#include <cstdint>

#include "duvo/core/EventHandler.h"
#include "duvo/core/xAllocator.h"
#include "game/net/GameRoomRecord.h"
#include "game/screens/room/ChooserRooms.h"

struct DispatchInfo;
class ButtonControl;
class ClipSequencer;
class GameProtocol;
class KeyboardFocus;
class PictureLayer;
class ScrollingListBox;
class TextEntryField;
class xTimerService;

class ChooseGameScreen : public EventHandler {
 public:
  static constexpr int32_t kPicture = 6000;
  static constexpr uint32_t kIdleMs = 60000;
  static constexpr uint32_t kLongIdleMs = 120000;
  static constexpr uint32_t kClosingMs = 3000;
  static constexpr int32_t kMaxRoomEntries = ChooserRooms::kMaxEntries;
  static constexpr int32_t kPageRows = 14;
  // The options panel's cel, which the find page shows too (its status line
  // and the found room's information are texts of its frame).
  static constexpr int16_t kOptionsPanelCel = 2;
  enum Page : int32_t { kOptions = 0, kRoomList = 1, kFindFriend = 2, kNoPage = 3 };
  enum Kind : int32_t { kClean = 0, kAdult = 1 };
  enum Mode : int32_t { kChooseForMe = 0, kLetMeChoose = 1, kFindFriends = 2 };
  enum Radio : int32_t { kRadioClean = 0, kRadioAdult, kRadioChooseForMe, kRadioLetMeChoose, kRadioFindFriends, kRadios };

  explicit ChooseGameScreen(EventHandler* parent);
  ~ChooseGameScreen() override;

  // Beside the handler's own Setup (flags and bounds), not in place of it.
  using EventHandler::Setup;
  void Setup(int32_t depthBase);
  int HandleEvent(Msg& event) override;

  // Rating of a room for the player (see ChooserRooms); lenient lets rows
  // with a chance below 100 count.
  static int32_t RateRoom(int32_t players, int32_t highScore, bool lenient);
  // A room of the kind for the player, or null; strict refuses ratings below 1000.
  RoomListEntry* PickRoom(bool strict);
  void RefreshList(bool kindChanged);
  // Takes `given`, or (null) the room the mode asks for.
  void Choose(const GameRoomRecord* given);

  // Inspection.
  int32_t GetPage() const { return page_; }
  int32_t GetKind() const { return kind_; }
  int32_t GetMode() const { return mode_; }
  bool IsStarted() const { return started_ != 0; }
  bool IsContinueShown() const { return continueShown_ != 0; }
  bool IsListComplete() const { return listComplete_ != 0; }
  bool IsLobbyLoggedOn() const { return lobbyLoggedOn_ != 0; }
  bool IsRoomTaken() const { return roomTaken_ != 0; }
  bool IsClosing() const { return closing_ != 0; }
  int32_t RoomCount() const { return rooms_.Count(); }
  const RoomListEntry& Room(int32_t i) const { return rooms_.At(i); }
  // The room of a list row, or null.
  const RoomListEntry* RoomOfRow(int32_t row) const { return rooms_.RoomOfRow(row); }
  int32_t RowCount() const { return rooms_.RowCount(); }
  ScrollingListBox* List() const { return list_; }
  ButtonControl* RadioButton(int32_t which) const { return radios_[which]; }
  ButtonControl* BackButton() const { return back_; }
  ButtonControl* ContinueButton() const { return continue_; }
  ButtonControl* FindButton() const { return find_; }
  ButtonControl* FindFriendsButton() const { return findFriends_; }
  ButtonControl* GoToButton() const { return goTo_; }
  ButtonControl* ChooseRoomButton() const { return chooseRoom_; }
  TextEntryField* Entry() const { return entry_; }
  PictureLayer* Layer() const { return layer_; }
  GameProtocol* Proxy() const { return proxy_; }
  bool IsGoToShown() const { return goToShown_ != 0; }
  const char* StatusText() const { return status_.c_str(); }

 private:
  void Start(const Msg& event);
  void OnCelCue(int16_t cel);
  void OnCelDone(int16_t cel);
  void OnProxyStarted();
  void OnStartList(const Msg& event);
  void OnListItem(const Msg& event);
  void OnEndList();
  void OnListSelect();
  void OnButtonClicked(EventHandler* sender);
  void OnButtonChecked(EventHandler* sender);
  void OnKey(int16_t key);
  void OnIdle();
  void OnPlayerFound(const Msg& event);
  void OnPlayerNotFound(const Msg& event);
  void OnStop();
  void OnStopped();
  void FinishClosing();
  void ShowPage(int32_t page);
  void HidePage(int32_t page, int32_t next);
  void ApplyKind(int32_t kind, bool byUser);
  void ApplyMode(int32_t mode, bool byUser);
  void ShowContinue();
  void HideContinue();
  void ShowButton(ButtonControl* button, int16_t& shown);
  void HideButton(ButtonControl* button, int16_t& shown);
  void RestartIdle();
  void FindFriend();
  void NoRoomMessage();
  void PlayClipOnce(int32_t clip);
  void SetStatus(const char* text);
  // A text of the options panel (the status line, the found room's
  // information), drawn anew at once: the panel's cel is up when it changes.
  void SetPanelText(int16_t field, const char* text);
  void ClearRoomInfo();
  void SelectRow(int32_t row);
  bool SelectionUsable() const;
  void ApplySoundSettings();

  int32_t depth_ = 0;
  GameProtocol* proxy_ = nullptr;
  KeyboardFocus* focus_ = nullptr;
  xTimerService* idleTimer_ = nullptr;
  xTimerService* closingTimer_ = nullptr;
  PictureLayer* layer_ = nullptr;
  ClipSequencer* clips_ = nullptr;
  ButtonControl* radios_[kRadios] = {};
  ButtonControl* back_ = nullptr;
  ButtonControl* continue_ = nullptr;
  ButtonControl* find_ = nullptr;
  ButtonControl* findFriends_ = nullptr;
  ButtonControl* goTo_ = nullptr;
  ButtonControl* chooseRoom_ = nullptr;
  TextEntryField* entry_ = nullptr;
  ScrollingListBox* list_ = nullptr;
  const DispatchInfo* dispatch_ = nullptr;
  ChooserRooms rooms_;
  int32_t page_ = kNoPage;
  int32_t previousPage_ = kNoPage;
  int32_t kind_ = kClean;
  int32_t mode_ = kChooseForMe;
  uint32_t idleMs_ = kIdleMs;
  int16_t started_ = 0;
  int16_t continueShown_ = 0;
  int16_t selectionUnusable_ = 0;
  int16_t listHidden_ = 1;
  int16_t listStarted_ = 0;
  int16_t listComplete_ = 0;
  int16_t lobbyLoggedOn_ = 0;
  int16_t leftLobby_ = 0;
  int16_t closingDone_ = 0;
  int16_t closing_ = 0;
  int16_t roomTaken_ = 0;
  int16_t userAction_ = 0;
  int16_t returningByBack_ = 0;
  int16_t goToShown_ = 0;
  int16_t backShown_ = 0;
  int16_t findShown_ = 0;
  int16_t findFriendsShown_ = 0;
  int16_t chooseRoomShown_ = 0;
  int16_t radioShown_[kRadios] = {};
  int16_t entryShown_ = 0;
  int16_t listShown_ = 0;
  xVector<int32_t> clipsPlayed_;
  xString status_;
  double savedHostVoice_ = 0;
};

// The chosen-room record: the room found for a friend or the room taken.
GameRoomRecord& ChosenRoomRecord();
// 1 once a chooser has played its welcome in this run of the library.
void ResetChooserWelcome();
