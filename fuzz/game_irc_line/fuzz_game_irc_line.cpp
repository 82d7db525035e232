// Server bytes through line assembly, IrcParseLine and IrcEventToMsg.
#include <cstddef>
#include <cstdint>

#include "duvo/core/Msg.h"
#include "duvo/core/xError.h"
#include "game/net/IrcEventToMsg.h"
#include "game/net/IrcLineConnection.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  IrcLineConnection connection;
  connection.InjectReceived(reinterpret_cast<const char*>(data), size);
  // The guard surrounds the whole loop, so an error in one line drops the remaining lines too.
  xGuard([&] {
    char text[IrcLineConnection::kEventSize];
    // Ends when no line is left, or after 4096 lines, which bounds the time spent on one input.
    for (int i = 0; i < 4096; ++i) {
      const char* line = nullptr;
      if (!connection.GetLine(&line)) break;
      IrcParseLine(&connection, line, text, sizeof text);
      Msg msg;
      IrcEventToMsg(text, msg);
    }
  });
  return 0;
}
