#pragma once
// Loading a sound entry's resource into a pool header, shared by both
// sound players: a missing or unreadable sound leaves the entry unavailable
// with length 0; other load errors come back as their code.

#include <cstdint>

class SrfFileTable;
struct SoundEntry;

// Sets the entry's length and header (or unavailable); 0 or the code raised.
int16_t xLoadSoundHeader(SoundEntry& entry, SrfFileTable* table);
