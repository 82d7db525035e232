// Bot commands through ParseCommand; the first byte picks joined or not.
#include <cstddef>
#include <cstdint>
#include <string>

#include "duvo/core/EventHandler.h"
#include "duvo/core/Msg.h"
#include "duvo/core/xError.h"
#include "game/net/GameProtocol.h"
#include "game/net/GameProtocolShared.h"
#include "game/net/GameRoomRecord.h"
#include "game/net/PlayerDBService.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static EventHandler root(nullptr);
  // Built once and kept for the whole process, so whatever a command leaves in these objects lasts
  // until it is cleared below.
  static PlayerDBService* players = new PlayerDBService(&root, true);
  static GameProtocol* master = new GameProtocol(&root, true);
  (void)players;
  CopyRoomText(ProtocolShared().room.botNick, "zbot");
  // Bit 0 sets joined, bit 1 picks the sender and bit 2 is the third argument: 5 means joined,
  // sent by "other", with the flag set.
  ProtocolShared().gameJoined = data[0] & 1;
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  xGuard([&] {
    Msg out;
    master->ParseCommand(text.c_str(), (data[0] & 2) ? "zbot" : "other", data[0] & 4, out);
  });
  // Drops leftovers so the next input does not start with this one's events.
  root.ClearEventQueue();
  master->ClearEventQueue();
  PlayerDBService::Clear();
  return 0;
}
