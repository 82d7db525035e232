/*
 * Copies and clears the fixed-size room records, a list entry taking its room part through the
 * base operator and then its own tail.
 */
#include "game/net/GameRoomRecord.h"

#include <cstring>

// strncpy fills the rest of the field with zeros, so nothing of an earlier text stays behind it.
// Null gives an empty text; a text of 64 characters or more keeps its first 63.
void CopyRoomText(char (&field)[GameRoomRecord::kTextSize], const char* text) {
  std::strncpy(field, text ? text : "", GameRoomRecord::kTextSize - 1);
  field[GameRoomRecord::kTextSize - 1] = '\0';
}

GameRoomRecord& GameRoomRecord::operator=(const GameRoomRecord& other) {
  if (this == &other) return *this;
  std::memcpy(serverName, other.serverName, sizeof serverName);
  port = other.port;
  std::memcpy(serverPassword, other.serverPassword, sizeof serverPassword);
  std::memcpy(roomName, other.roomName, sizeof roomName);
  std::memcpy(roomPassword, other.roomPassword, sizeof roomPassword);
  std::memcpy(channelName, other.channelName, sizeof channelName);
  std::memcpy(channelPassword, other.channelPassword, sizeof channelPassword);
  std::memcpy(botNick, other.botNick, sizeof botNick);
  languageFilter = other.languageFilter;
  specialInterest = other.specialInterest;
  return *this;
}

void GameRoomRecord::Clear() { std::memset(static_cast<void*>(this), 0, sizeof(GameRoomRecord)); }

RoomListEntry& RoomListEntry::operator=(const RoomListEntry& other) {
  if (this == &other) return *this;
  // The base operator skips choosingRoom, so the entry assigned to keeps its own flag.
  GameRoomRecord::operator=(other);
  copyTail(other);
  return *this;
}

void RoomListEntry::copyTail(const RoomListEntry& other) {
  std::memcpy(modeText, other.modeText, sizeof modeText);
  players = other.players;
  highScore = other.highScore;
  rating = other.rating;
}

void RoomListEntry::Clear() { std::memset(static_cast<void*>(this), 0, sizeof(RoomListEntry)); }
