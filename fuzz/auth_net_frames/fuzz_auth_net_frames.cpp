// Received bytes through a connection's framing as the manager delivers them:
// the input picks the framing mode and the receive buffer's size, then gives
// the bytes in pieces of its own choosing. Every frame found must fit what is
// buffered and be taken whole by the copy (a frame that is found and not taken
// would be delivered for ever), and a frame's copy stays inside its block.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "ConnCodes.h"
#include "TConnection.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

// A connection whose receive buffer is made here instead of from a socket.
class FramedConnection : public connmgr::TConnection {
 public:
  explicit FramedConnection(int capacity) {
    receive_ = std::make_unique<connmgr::TBuffer>(capacity);
    check(receive_->Init());
  }
  connmgr::TBuffer& In() { return *receive_; }
};

constexpr int kModes[] = {connmgr::kModeQueued, connmgr::kModeMessage, connmgr::kModeBlock,
                          connmgr::kModeHttpFile, connmgr::kModeRaw};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int mode = kModes[data[0] % 5];
  // Buffers from a few bytes to the manager's largest.
  const int capacity = 16 << (data[1] % 13);
  FramedConnection connection(capacity);
  connection.mode = mode;
  connmgr::THttpFileRequest request;
  if (mode == connmgr::kModeHttpFile) connection.userData = &request;

  size_t at = 2;
  while (at < size) {
    // A piece: its length byte, then up to that many bytes (as much as fits).
    const size_t wanted = data[at++];
    size_t piece = wanted < size - at ? wanted : size - at;
    const int room = connection.In().Free();
    if (piece > static_cast<size_t>(room)) piece = static_cast<size_t>(room);
    check(connection.In().Write(data + at, static_cast<int>(piece)));
    at += piece;

    int length = 0;
    while (connection.GetFrame(&length)) {
      if (length < 0) return 0;  // a bad frame closes the connection
      check(length > 0 && length <= connection.In().Used());
      const int before = connection.In().Used();
      std::vector<uint8_t> block(static_cast<size_t>(length) + 2);  // the manager's block size
      connection.CopyFrame(block.data(), length);
      check(connection.In().Used() == before - length);
    }
    // A full buffer with no frame in it can never make progress: the manager
    // must close such a connection, so nothing more is read here.
    if (connection.In().Free() == 0) return 0;
  }
  return 0;
}
