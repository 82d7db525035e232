#pragma once
// One file or numbered resource known to the resource manager.

#include <cstdint>
#include <string>
#include <vector>

#include "duvo/core/xAllocator.h"

class EventHandler;
class SrfFileTable;

struct SrfEntry {
  xString name;                 // "ChatBox.srf", or "<id>" for a resource
  xString type;                 // "File", "SrfFile", or a resource type name
  int32_t parent = -1;          // file entry holding a resource; -1 for a file
  xVector<EventHandler*> users;      // one occurrence per registration
  xString path;                      // file entries: relative to the game's folder
  xString replacementPath;           // a downloaded copy waiting to replace the file
  EventHandler* listener = nullptr;  // performs the swap of a file entry
  SrfFileTable* table = nullptr;     // owned; made at the first open
};
