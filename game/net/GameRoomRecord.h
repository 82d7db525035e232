#pragma once
// A game room as the lobby bot describes it; carried whole as a message block
// (ET_EnterGameRoom, ET_PlayerFound, list_item bot), so it stays plain data.

#include <cstdint>

struct GameRoomRecord {
  static constexpr int kTextSize = 64;
  char serverName[kTextSize];
  uint16_t port;
  char serverPassword[kTextSize];
  char roomName[kTextSize];
  char roomPassword[kTextSize];
  char channelName[kTextSize];
  char channelPassword[kTextSize];
  char botNick[kTextSize];
  int16_t languageFilter;   // 1: clean room
  int16_t choosingRoom;     // player_found only: the player is in the lobby
  int16_t specialInterest;  // never picked automatically

  GameRoomRecord() = default;  // sets nothing
  GameRoomRecord(const GameRoomRecord& other) : choosingRoom(0) { *this = other; }
  // Copies everything but the choosing-a-room flag, which belongs to the
  // answer it arrived in.
  GameRoomRecord& operator=(const GameRoomRecord& other);
  // All texts empty and all numbers 0.
  void Clear();
};

struct RoomListEntry : GameRoomRecord {
  char modeText[kTextSize];  // "DEAD" marks a room that is not running
  int32_t players;           // 14 or more: full
  int32_t highScore;
  int32_t rating;            // filled by the room chooser

  RoomListEntry() = default;
  RoomListEntry(const RoomListEntry& other) : GameRoomRecord(other) { copyTail(other); }
  RoomListEntry& operator=(const RoomListEntry& other);
  void Clear();

 private:
  void copyTail(const RoomListEntry& other);
};

// Copies `text` into a 64-character field, cut and terminated.
void CopyRoomText(char (&field)[GameRoomRecord::kTextSize], const char* text);
