#pragma once
// The rooms the lobby bot listed to the room chooser, and the rules for
// them: which fit the kind of game, how a room rates for the player, which
// one is picked for him and the list box rows that show them (row i shows
// RoomOfRow(i)). It knows nothing of the screen that shows them. Kinds:
// 0 clean language, 1 adult. Game thread only.

#include <cstddef>
#include <cstdint>

#include "duvo/core/xAllocator.h"
#include "game/net/GameRoomRecord.h"

class ScrollingListBox;

class ChooserRooms {
 public:
  // Room entries kept from the lobby bot; a bot that announces or sends more
  // is not followed further.
  static constexpr int32_t kMaxEntries = 1000;

  // Rating of a room for the player (see the .cpp); lenient lets rows with a
  // chance below 100 count.
  static int32_t Rate(int32_t players, int32_t highScore, bool lenient);
  static bool FitsKind(const RoomListEntry& room, int32_t kind);

  void Clear();
  void Reserve(size_t announced);
  // Keeps a listed entry: true when the rooms changed (a new room, or news
  // of one held), false for the same news again or a room beyond the bound.
  bool Take(const RoomListEntry& entry);
  void SortByName();
  // A room of the kind for the player, or null; strict refuses ratings below 1000.
  RoomListEntry* Pick(int32_t kind, bool strict);
  // Whether a special-interest room of the kind still has a seat.
  bool SpecialHasSeat(int32_t kind) const;
  // Writes the rooms of the kind into the list box, as many as it holds.
  void FillRows(ScrollingListBox* list, int32_t kind);

  bool Empty() const { return rooms_.empty(); }
  int32_t Count() const { return static_cast<int32_t>(rooms_.size()); }
  const RoomListEntry& At(int32_t i) const { return rooms_[static_cast<size_t>(i)]; }
  // The room of a list row, or null.
  const RoomListEntry* RoomOfRow(int32_t row) const;
  int32_t RowCount() const { return static_cast<int32_t>(rowRooms_.size()); }

 private:
  xVector<RoomListEntry> rooms_;
  xVector<int32_t> rowRooms_;
};
