#pragma once
#include <memory>

#include "TBuffer.h"
#include "TSocket.h"

namespace connmgr {

// A socket with a receive and a send ring buffer, both sized from the
// socket's receive buffer (clamped, so a platform reporting 0 or a huge
// value still gives usable, bounded buffers).
class TBufferedSocket : public TSocket {
 public:
  static constexpr int kMinBuffer = 4096;
  static constexpr int kMaxBuffer = 65536;
  bool Open() override;
  void Shutdown() override;
  void Close() override;
  TBuffer* ReceiveBuffer() { return receive_.get(); }
  TBuffer* SendBuffer() { return send_.get(); }

 protected:
  std::unique_ptr<TBuffer> receive_;
  std::unique_ptr<TBuffer> send_;
};

}  // namespace connmgr
