// The room chooser's room list page: the lobby bot's entries as they come,
// the rows shown for the kind, the selection and taking a room.
#include <cctype>
#include <cstring>

#include "duvo/core/EventArgs.h"
#include "duvo/core/xMessageBox.h"
#include "duvo/core/xTimerService.h"
#include "game/core/GameClientServices.h"
#include "game/core/GameStrings.h"
#include "game/net/GameProtocol.h"
#include "game/screens/presentation/PictureLayer.h"
#include "game/screens/room/ChooseGameScreen.h"
#include "game/screens/room/ChooseGameStrings.h"
#include "game/screens/widgets/ScrollingListBox.h"

int32_t ChooseGameScreen::RateRoom(int32_t players, int32_t highScore, bool lenient) {
  return ChooserRooms::Rate(players, highScore, lenient);
}

RoomListEntry* ChooseGameScreen::PickRoom(bool strict) { return rooms_.Pick(kind_, strict); }

void ChooseGameScreen::OnStartList(const Msg& event) {
  // The announced count only reserves space; the rooms themselves come one by one through
  // OnListItem.
  listStarted_ = 1;
  rooms_.Reserve(EventArgs::UShortArg(event, 1));
}

void ChooseGameScreen::OnListItem(const Msg& event) {
  RoomListEntry entry;
  entry.Clear();
  EventArgs::CopyRecord(event, &entry, sizeof entry, 2);
  // Ends both texts by force, so one that fills its whole array cannot be read past its end.
  entry.roomName[GameRoomRecord::kTextSize - 1] = entry.modeText[GameRoomRecord::kTextSize - 1] = '\0';
  // An entry that the room store turns down changes nothing on the screen.
  if (!rooms_.Take(entry)) return;
  RefreshList(false);
}

void ChooseGameScreen::OnEndList() {
  // Set before RefreshList, which picks strictly until the list is complete. A room rated 400 does
  // not bring up Continue while entries still arrive, but it can once the list has ended.
  listComplete_ = 1;
  rooms_.SortByName();
  RefreshList(false);
  if (listStarted_ && listComplete_) layer_->HideCel(8);
  if (!PickRoom(false)) {
    if (mode_ == kChooseForMe) NoRoomMessage();
    return;
  }
  if (!continueShown_ && page_ != kFindFriend) {
    ShowContinue();
    RestartIdle();
  }
  PostEventCode(this, ET_ListSelect);
}

void ChooseGameScreen::RefreshList(bool kindChanged) {
  if (listHidden_) return;
  // A room that arrives while the player scrolls must not move the view: a top row of 12 is put
  // back after the refill. Only a change of kind starts again at row 0.
  const int32_t top = kindChanged ? 0 : list_->GetTop();
  rooms_.FillRows(list_, kind_);
  if (kindChanged) list_->SetSelection(0);
  list_->SetTop(top);
  if (!continueShown_ && page_ != kFindFriend &&
      ((mode_ == kLetMeChoose && !rooms_.Empty()) || PickRoom(!listComplete_))) {
    ShowContinue();
    RestartIdle();
  }
  list_->SetDirty();
  SendEventCode(this, ET_ListSelect);
}

bool ChooseGameScreen::SelectionUsable() const {
  const int32_t row = list_->GetSelection();
  // The row must exist both in the list box and in the room store, which count their rows
  // separately.
  if (row < 0 || row >= list_->GetRowCount() || row >= RowCount()) return false;
  const char* players = list_->GetCell(row, 1);
  const char* mode = list_->GetCell(row, 3);
  // Usability is judged by the cell texts: the players cell has to begin with a digit, and a mode
  // cell with U as its third character rules the row out.
  if (!players || !std::isdigit(static_cast<unsigned char>(players[0]))) return false;
  if (mode && std::strlen(mode) >= 3 && mode[2] == 'U') return false;
  return true;
}

void ChooseGameScreen::OnListSelect() {
  // Other methods post ET_ListSelect whatever page is up; away from the room list it has no
  // effect.
  if (page_ != kRoomList) return;
  RestartIdle();
  selectionUnusable_ = SelectionUsable() ? 0 : 1;
  if (selectionUnusable_) {
    HideContinue();
  } else {
    ShowContinue();
  }
}

void ChooseGameScreen::NoRoomMessage() {
  const bool specialHasRoom = rooms_.SpecialHasSeat(kind_);
  const xString kindWord = GameString(kind_ == kClean ? STR_CG_KIND_CLEAN : STR_CG_KIND_ADULT);
  const xString text = specialHasRoom
                           ? GameString(STR_CG_FULL_SPECIAL_BEFORE) + kindWord + GameString(STR_CG_FULL_SPECIAL_AFTER)
                           : GameString(STR_CG_FULL_BEFORE) + kindWord + GameString(STR_CG_FULL_AFTER);
  // The text goes through "%s" so that a percent sign in it is not taken as a format.
  xAlertBox(GameString(STR_CG_ALL_FULL).c_str(), "%s", text.c_str());
}

void ChooseGameScreen::Choose(const GameRoomRecord* given) {
  if (roomTaken_ || closing_) return;
  idleTimer_->Clear(0);
  const GameRoomRecord* room = given;
  if (!room) {
    if (mode_ == kLetMeChoose) {
      const int32_t row = list_->GetSelection();
      room = rooms_.RoomOfRow(row);
      if (!room) {
        xAlertBox(GameString(STR_CG_CHOOSE_GAME).c_str(), "%s", GameString(STR_CG_INVALID_ROOM).c_str());
        return;
      }
    } else if (mode_ == kFindFriends && ChosenRoomRecord().roomName[0] != '\0') {
      // The friend's room found on the find page is the one to take.
      room = &ChosenRoomRecord();
    } else {
      room = PickRoom(false);
    }
  }
  if (!room) {
    NoRoomMessage();
    return;
  }
  // Copied now because room may point into rooms_, which OnStopped clears before the record is
  // sent to the parent.
  if (room != &ChosenRoomRecord()) ChosenRoomRecord() = *room;
  roomTaken_ = 1;
  closing_ = 1;
  // The modes count from 0 and the join mode from 1, so kLetMeChoose is passed as 2.
  GetGameClientServices()->SetJoinMode(mode_ + 1);
  // Starts both halves of closing: the log-off leads to ET_LeftGameRoom, the ET_Stop below to the
  // closing picture.
  PostEventCode(proxy_, ET_Logoff);
  closingTimer_->Clear(0);
  closingTimer_->Set(0, kClosingMs, 0);
  PostEventCode(this, ET_Stop);
}
