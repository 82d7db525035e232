/*
 * Merges listed entries by room name into one bounded vector, from which FillRows builds the
 * visible rows and Pick draws a room by its rating. Rows refer to rooms by index, so they must be
 * filled again after SortByName, or RoomOfRow answers with the wrong room. Pick writes the ratings
 * into the entries and hands out a pointer into the vector, good only until rooms are added,
 * sorted or cleared.
 */
#include "game/screens/room/ChooserRooms.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "duvo/core/xClock.h"
#include "game/core/GameStrings.h"
#include "game/net/GameProtocol.h"
#include "game/screens/room/ChooseGameStrings.h"
#include "game/screens/widgets/ScrollingListBox.h"

namespace {
constexpr const char* kWaitForPlayers = "Wait for players";
constexpr const char* kUnavailable = "Unavailable";
constexpr int32_t kClean = 0;

bool isDead(const RoomListEntry& room) { return strcasecmp(room.modeText, kDeadRoomText) == 0; }

struct PlayerRow {
  int32_t chance;
  int32_t base;
};

// The base grows with the players up to 13, so fuller rooms rate higher, while 11 to 13 count only
// by chance. A full room gets -10000, which no bonus can lift above zero, so Pick never keeps it.
PlayerRow playerRow(int32_t players) {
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

int32_t highScoreBonus(int32_t score) {
  if (score <= 5) return 220;
  if (score <= 10) return 210;
  if (score <= 15) return 120;
  if (score <= 20) return 110;
  return 0;
}
}  // namespace

// A failed chance drops only the base; the high-score bonus stays. Twelve players and a high score
// of 8 give 1600 + 210 = 1810 in about 30 of 100 lenient calls, otherwise 210; when not lenient,
// always 210.
int32_t ChooserRooms::Rate(int32_t players, int32_t highScore, bool lenient) {
  if (players < 0 || players > 14 || highScore < 0) return 0;
  PlayerRow row = playerRow(players);
  if (row.chance < 100 && !lenient) row.chance = 0;
  const int32_t base = std::rand() % 100 < row.chance ? row.base : 0;
  return base + highScoreBonus(highScore);
}

bool ChooserRooms::FitsKind(const RoomListEntry& room, int32_t kind) {
  return kind == kClean ? room.languageFilter == 1 : room.languageFilter == 0;
}

void ChooserRooms::Clear() {
  rooms_.clear();
  rowRooms_.clear();
}

void ChooserRooms::Reserve(size_t announced) { rooms_.reserve(std::min<size_t>(announced, kMaxEntries)); }

// Names match exactly, mode texts without regard to case. Changed news replaces the record in
// place, so the row indexes remain valid.
bool ChooserRooms::Take(const RoomListEntry& entry) {
  for (RoomListEntry& held : rooms_) {
    if (std::strcmp(held.roomName, entry.roomName) != 0) continue;
    if (held.players == entry.players && held.highScore == entry.highScore &&
        strcasecmp(held.modeText, entry.modeText) == 0)
      return false;
    held = entry;
    return true;
  }
  // A lobby that lists more rooms than the chooser keeps is not followed
  // further: the storage stays bounded whatever the bot sends.
  if (static_cast<int32_t>(rooms_.size()) >= kMaxEntries) return false;
  rooms_.push_back(entry);
  return true;
}

void ChooserRooms::SortByName() {
  std::stable_sort(rooms_.begin(), rooms_.end(),
                   [](const RoomListEntry& a, const RoomListEntry& b) { return strcasecmp(a.roomName, b.roomName) < 0; });
}

RoomListEntry* ChooserRooms::Pick(int32_t kind, bool strict) {
  std::srand(xGetMilliseconds());
  int32_t best = -1;
  xVector<RoomListEntry*> kept;
  for (RoomListEntry& room : rooms_) {
    if (isDead(room) || !FitsKind(room, kind) || room.specialInterest) continue;
    room.rating = Rate(room.players, room.highScore, !strict);
    // best starts at -1, so a rating of 0 still counts but a full room's negative one does not. A
    // higher rating empties kept; equal ones join it, and the draw below is among them.
    if (room.rating > best) {
      best = room.rating;
      kept.clear();
    }
    if (room.rating == best) kept.push_back(&room);
  }
  if (kept.empty()) return nullptr;
  RoomListEntry* picked = kept[static_cast<size_t>(std::rand()) % kept.size()];
  // A strict pick thus means 2 to 10 players: one player reaches 10 + 220 = 230 at most, and 11 to
  // 13 lose their base when the rating is not lenient.
  if (strict && picked->rating < 1000) return nullptr;
  return picked;
}

bool ChooserRooms::SpecialHasSeat(int32_t kind) const {
  for (const RoomListEntry& room : rooms_)
    if (FitsKind(room, kind) && !isDead(room) && room.players < 14 && room.specialInterest) return true;
  return false;
}

void ChooserRooms::FillRows(ScrollingListBox* list, int32_t kind) {
  list->Clear();
  rowRooms_.clear();
  // The list box holds a fixed number of rows and drops its oldest row for
  // every one beyond them, which would leave the rows above their rooms and
  // join the player to the wrong room. Rows stop where the list box ends, so
  // row i is always the room rowRooms_[i].
  const int32_t capacity = list->GetCapacity();
  for (size_t i = 0; i < rooms_.size(); ++i) {
    const RoomListEntry& room = rooms_[i];
    if (!FitsKind(room, kind)) continue;
    if (static_cast<int32_t>(rowRooms_.size()) >= capacity) break;
    xString mode = room.modeText;
    if (strcasecmp(room.modeText, kWaitForPlayers) == 0) mode.clear();
    // Such a room still gets its row, only marked and labelled unavailable. A full room with valid
    // numbers is marked too but keeps its mode text.
    const bool unavailable = isDead(room) || room.players < 0 || room.players > 14 || room.highScore < 0 ||
                             room.highScore > 99;
    if (unavailable) mode = kUnavailable;
    const xString players = room.players > 13 ? xString(GameString(STR_CG_FULL).c_str()) : xToString(room.players);
    const xString score = xToString(room.highScore);
    const xString modeColumn = "  " + mode;
    const int32_t row = static_cast<int32_t>(rowRooms_.size());
    list->AddRow({room.roomName, players.c_str(), score.c_str(), modeColumn.c_str()});
    rowRooms_.push_back(static_cast<int32_t>(i));
    if (!unavailable && room.players < 14) {
      list->UnmarkRow(row);
    } else {
      list->MarkRow(row);
    }
    list->SetRowValue(row, room.specialInterest);
  }
}

const RoomListEntry* ChooserRooms::RoomOfRow(int32_t row) const {
  if (row < 0 || row >= static_cast<int32_t>(rowRooms_.size())) return nullptr;
  const int32_t index = rowRooms_[static_cast<size_t>(row)];
  if (index < 0 || index >= static_cast<int32_t>(rooms_.size())) return nullptr;
  return &rooms_[static_cast<size_t>(index)];
}
