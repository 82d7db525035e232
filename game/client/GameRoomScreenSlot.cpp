// The seam of GameRoomSlot.h: the game room with all its screens.
#include <new>

#include "game/client/GameRoomSlot.h"
#include "game/screens/presentation/ScreenAlloc.h"
#include "game/screens/room/GameRoomScreen.h"

EventHandler* MakeGameRoom(EventHandler* parent, xRect bounds) {
  auto* room = xMadeOrRaise(new (std::nothrow) GameRoomScreen(parent));
  room->Build(bounds);
  return room;
}

int16_t GameRoomFaceOffRoundActive(EventHandler* room) {
  auto* gameRoom = dynamic_cast<GameRoomScreen*>(room);
  return gameRoom ? gameRoom->IsFaceOffRoundActive() : 0;
}
