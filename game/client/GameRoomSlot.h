#pragma once
// Where the game client gets its game room: the one object that holds the
// screens together once the game objects exist. The game client creates it
// last in CreateGameObjects (over the 640 x 480 rectangle centred in its
// bounds), starts it with ET_Start and expects ET_Started, and talks to it
// with ET_ChooseRoom, ET_ShowInstructions, ET_ShowControlPanel, ET_ChatLine,
// ET_ChatSend and ET_ChatCommand. The game room answers with ET_Started,
// ET_RoomChosen, ET_ChooserDone, ET_InstructionsDone and ET_NewRoom.
//
// The room is GameRoomScreen (game/screens), made in GameRoomScreenSlot.cpp.

#include "duvo/core/EventHandler.h"
#include "duvo/core/xRect.h"

// Makes and builds the game room under `parent` over `bounds`; raises 1
// when it cannot be made.
EventHandler* MakeGameRoom(EventHandler* parent, xRect bounds);
// The game room's face-off round flag (0 for none).
int16_t GameRoomFaceOffRoundActive(EventHandler* room);
