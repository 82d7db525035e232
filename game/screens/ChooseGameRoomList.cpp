// The room chooser's room list: the lobby bot's entries, the rows shown for
// the kind, rating and picking a room for the player, and taking a room.
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "duvo/core/EventArgs.h"
#include "duvo/core/xClock.h"
#include "duvo/core/xMessageBox.h"
#include "duvo/core/xTimerService.h"
#include "game/GameClientServices.h"
#include "game/GameProtocol.h"
#include "game/GameStrings.h"
#include "game/screens/ChooseGameScreen.h"
#include "game/screens/ChooseGameStrings.h"
#include "game/screens/PictureLayer.h"
#include "game/screens/ScrollingListBox.h"

namespace {
constexpr const char* kWaitForPlayers = "Wait for players";
// The capital U matters: SelectionUsable recognises an unavailable row by that letter.
constexpr const char* kUnavailable = "Unavailable";

bool isDead(const RoomListEntry& room) { return strcasecmp(room.modeText, kDeadRoomText) == 0; }

// What a player count is worth: base is added to the rating with a probability of chance in a
// hundred.
struct PlayerRow {
  int32_t chance;
  int32_t base;
};

PlayerRow playerRow(int32_t players) {
  // A full room sinks below zero whatever its bonus, so PickRoom, which starts from -1, does not
  // keep it.
  if (players == 14) return {100, -10000};
  if (players == 13) return {10, 1700};
  if (players == 12) return {30, 1600};
  if (players == 11) return {50, 1500};
  if (players == 10) return {100, 1400};
  if (players >= 8) return {100, 1300};
  if (players >= 5) return {100, 1200};
  if (players >= 3) return {100, 1100};
  if (players == 2) return {100, 1000};
  if (players == 1) return {100, 10};
  return {100, 0};
}

// The lower the high score, the larger the bonus, and it can outweigh the steps between player
// counts: 8 players at high score 5 rate 1300 + 220 = 1520, ahead of 10 players at 21 with 1400.
int32_t highScoreBonus(int32_t score) {
  if (score <= 5) return 220;
  if (score <= 10) return 210;
  if (score <= 15) return 120;
  if (score <= 20) return 110;
  return 0;
}
}  // namespace

// Adds the drawn base and the score bonus. With lenient set, 12 players at high score 12 rate 1600
// + 120 = 1720 in about 30 draws of 100 and 120 in the rest.
int32_t ChooseGameScreen::RateRoom(int32_t players, int32_t highScore, bool lenient) {
  if (players < 0 || players > 14 || highScore < 0) return 0;
  PlayerRow row = playerRow(players);
  // Not lenient: rooms of 11 to 13 players lose their base and keep at most the bonus of 220,
  // under the 1000 that a strict pick demands.
  if (row.chance < 100 && !lenient) row.chance = 0;
  const int32_t base = std::rand() % 100 < row.chance ? row.base : 0;
  return base + highScoreBonus(highScore);
}

bool ChooseGameScreen::RoomFitsKind(const RoomListEntry& room) const {
  return kind_ == kClean ? room.languageFilter == 1 : room.languageFilter == 0;
}

// Rates the eligible rooms in one pass, keeps those tied for the best and draws one of them. The
// answer points into rooms_, so it must be used before the list grows or is sorted.
RoomListEntry* ChooseGameScreen::PickRoom(bool strict) {
  std::srand(xGetMilliseconds());
  int32_t best = -1;
  xVector<RoomListEntry*> kept;
  for (RoomListEntry& room : rooms_) {
    if (isDead(room) || !RoomFitsKind(room) || room.specialInterest) continue;
    room.rating = RateRoom(room.players, room.highScore, !strict);
    if (room.rating > best) {
      best = room.rating;
      kept.clear();
    }
    if (room.rating == best) kept.push_back(&room);
  }
  if (kept.empty()) return nullptr;
  RoomListEntry* picked = kept[static_cast<size_t>(std::rand()) % kept.size()];
  // Strict asks for a room with 2 to 10 players: 2 players rate at least 1000, one player at most
  // 10 + 220 = 230.
  if (strict && picked->rating < 1000) return nullptr;
  return picked;
}

void ChooseGameScreen::OnStartList(const Msg& event) {
  listStarted_ = 1;
  const size_t announced = EventArgs::UShortArg(event, 1);
  rooms_.reserve(std::min<size_t>(announced, kMaxRoomEntries));
}

// Rooms are known by exact name: a new name adds an entry, a known one replaces its entry, and a
// repeat with the same players, high score and mode is dropped without redrawing the list.
void ChooseGameScreen::OnListItem(const Msg& event) {
  RoomListEntry entry;
  entry.Clear();
  EventArgs::CopyRecord(event, &entry, sizeof entry, 2);
  // The comparisons below read these texts as C strings, so both are ended by force whatever the
  // message held.
  entry.roomName[GameRoomRecord::kTextSize - 1] = entry.modeText[GameRoomRecord::kTextSize - 1] = '\0';
  for (RoomListEntry& held : rooms_) {
    if (std::strcmp(held.roomName, entry.roomName) != 0) continue;
    if (held.players == entry.players && held.highScore == entry.highScore &&
        strcasecmp(held.modeText, entry.modeText) == 0)
      return;
    held = entry;
    RefreshList(false);
    return;
  }
  // A lobby that lists more rooms than the chooser keeps is not followed
  // further: the storage stays bounded whatever the bot sends.
  if (static_cast<int32_t>(rooms_.size()) >= kMaxRoomEntries) return;
  rooms_.push_back(entry);
  RefreshList(false);
}

void ChooseGameScreen::OnEndList() {
  // Set before RefreshList, which picks strictly until the list is complete and leniently
  // afterwards.
  listComplete_ = 1;
  std::stable_sort(rooms_.begin(), rooms_.end(),
                   [](const RoomListEntry& a, const RoomListEntry& b) { return strcasecmp(a.roomName, b.roomName) < 0; });
  // Sorting moves the rooms, and rowRooms_ holds indices into them, so the rows must be rebuilt
  // here.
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
  const int32_t top = kindChanged ? 0 : list_->GetTop();
  list_->Clear();
  rowRooms_.clear();
  // The list box holds a fixed number of rows and drops its oldest row for
  // every one beyond them, which would leave the rows above their rooms and
  // join the player to the wrong room. Rows stop where the list box ends, so
  // row i is always the room rowRooms_[i].
  const int32_t capacity = list_->GetCapacity();
  for (size_t i = 0; i < rooms_.size(); ++i) {
    const RoomListEntry& room = rooms_[i];
    if (!RoomFitsKind(room)) continue;
    if (static_cast<int32_t>(rowRooms_.size()) >= capacity) break;
    xString mode = room.modeText;
    if (strcasecmp(room.modeText, kWaitForPlayers) == 0) mode.clear();
    const bool unavailable = isDead(room) || room.players < 0 || room.players > 14 || room.highScore < 0 ||
                             room.highScore > 99;
    if (unavailable) mode = kUnavailable;
    const xString players = room.players > 13 ? xString(GameString(STR_CG_FULL).c_str()) : xToString(room.players);
    const xString score = xToString(room.highScore);
    // The two leading blanks put the mode's first letter at index 2, where SelectionUsable looks
    // for it.
    const xString modeColumn = "  " + mode;
    const int32_t row = static_cast<int32_t>(rowRooms_.size());
    list_->AddRow({room.roomName, players.c_str(), score.c_str(), modeColumn.c_str()});
    rowRooms_.push_back(static_cast<int32_t>(i));
    if (!unavailable && room.players < 14) {
      list_->UnmarkRow(row);
    } else {
      list_->MarkRow(row);
    }
    list_->SetRowValue(row, room.specialInterest);
  }
  if (kindChanged) list_->SetSelection(0);
  list_->SetTop(top);
  // While rooms still arrive, Continue needs a room good enough for a strict pick, unless the
  // player chooses for himself and has a room listed.
  if (!continueShown_ && page_ != kFindFriend &&
      ((mode_ == kLetMeChoose && !rooms_.empty()) || PickRoom(!listComplete_))) {
    ShowContinue();
    RestartIdle();
  }
  list_->SetDirty();
  SendEventCode(this, ET_ListSelect);
}

// Row numbers and room indices differ once a room of the other kind is left out: with rooms 0 and
// 2 fitting, row 1 is room 2. Answers null for a row out of range, such as no selection.
const RoomListEntry* ChooseGameScreen::RoomOfRow(int32_t row) const {
  if (row < 0 || row >= static_cast<int32_t>(rowRooms_.size())) return nullptr;
  const int32_t index = rowRooms_[static_cast<size_t>(row)];
  if (index < 0 || index >= static_cast<int32_t>(rooms_.size())) return nullptr;
  return &rooms_[static_cast<size_t>(index)];
}

bool ChooseGameScreen::SelectionUsable() const {
  const int32_t row = list_->GetSelection();
  if (row < 0 || row >= list_->GetRowCount() || row >= RowCount()) return false;
  const char* players = list_->GetCell(row, 1);
  const char* mode = list_->GetCell(row, 3);
  // RefreshList writes a plain number for a room with places, so a word for a full room or the
  // minus sign of a negative count fails here.
  if (!players || !std::isdigit(static_cast<unsigned char>(players[0]))) return false;
  if (mode && std::strlen(mode) >= 3 && mode[2] == 'U') return false;
  return true;
}

void ChooseGameScreen::OnListSelect() {
  if (page_ != kRoomList) return;
  RestartIdle();
  selectionUnusable_ = SelectionUsable() ? 0 : 1;
  if (selectionUnusable_) {
    HideContinue();
  } else {
    ShowContinue();
  }
}

// PickRoom passes over special-interest rooms, so the text differs when one of those still has a
// place.
void ChooseGameScreen::NoRoomMessage() {
  bool specialHasRoom = false;
  for (const RoomListEntry& room : rooms_)
    if (RoomFitsKind(room) && !isDead(room) && room.players < 14 && room.specialInterest) specialHasRoom = true;
  const xString kindWord = GameString(kind_ == kClean ? STR_CG_KIND_CLEAN : STR_CG_KIND_ADULT);
  const xString text = specialHasRoom
                           ? GameString(STR_CG_FULL_SPECIAL_BEFORE) + kindWord + GameString(STR_CG_FULL_SPECIAL_AFTER)
                           : GameString(STR_CG_FULL_BEFORE) + kindWord + GameString(STR_CG_FULL_AFTER);
  xAlertBox(GameString(STR_CG_ALL_FULL).c_str(), "%s", text.c_str());
}

// Takes the given room, else the one the mode calls for, and starts the log-off and the closing. A
// failed choice returns before roomTaken_ is set, so the player can choose again.
void ChooseGameScreen::Choose(const GameRoomRecord* given) {
  if (roomTaken_ || closing_) return;
  idleTimer_->Clear(0);
  const GameRoomRecord* room = given;
  if (!room) {
    if (mode_ == kLetMeChoose) {
      const int32_t row = list_->GetSelection();
      room = RoomOfRow(row);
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
  if (room != &ChosenRoomRecord()) ChosenRoomRecord() = *room;
  roomTaken_ = 1;
  closing_ = 1;
  GetGameClientServices()->SetJoinMode(mode_ + 1);
  PostEventCode(proxy_, ET_Logoff);
  closingTimer_->Clear(0);
  closingTimer_->Set(0, kClosingMs, 0);
  PostEventCode(this, ET_Stop);
}
