#pragma once
// Room questions the chat and the dialogs share: the player a typed or
// chosen name stands for, and whether the room filters its language.
// Game thread only.

#include <cstdint>

struct PlayerRecord;

// The player whose display name is `name` (quotes as character 216): one of
// exactly that case first, so two players whose names differ only in case
// are told apart; else the first one regardless of case; else null.
PlayerRecord* FindPlayerByTypedName(const char* name);

// The language filter of the current room record held by the protocol
// master: non-zero when the room is filtered (0 without a master).
int16_t IsLanguageFilterOn();
