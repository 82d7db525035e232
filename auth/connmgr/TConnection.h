#pragma once
#include <cstdint>
#include <deque>

#include "ConnCodes.h"
#include "TBufferedSocket.h"
#include "THttpFileRequest.h"
#include "TMessageBlock.h"

namespace connmgr {

// One slot of the manager's pools: a buffered socket with its state, framing
// mode, tag, times and output queue. Driven by the manager's thread only.
class TConnection : public TBufferedSocket {
 public:
  static constexpr int kTokenSize = 128;
  ~TConnection() override;
  // Close, release the queued blocks, CS_CLOSED, tag -1, times 0.
  void Reset();
  bool IsConnected() const override;

  // One recv of at most 1024 bytes into the receive buffer: bytes, 0 for a
  // close, -1 (a full buffer reports 10035).
  int FillReceiveBuffer();
  // Sends at most 1024 buffered bytes; SendBytes' result.
  int FlushSendBuffer();
  // Whether a whole frame is buffered; *length -1 marks a bad frame.
  bool GetFrame(int* length);
  // Moves one frame of `length` bytes into the payload.
  void CopyFrame(uint8_t* payload, int length);
  // Moves the first queued block into the send buffer when it fits whole.
  bool MoveQueuedToSendBuffer();
  void QueueOutput(TMessageBlock* block) { outQueue_.push_back(block); }
  bool OutputQueueEmpty() const { return outQueue_.empty(); }
  void ReleaseQueued();
  // Parses the reply header of a mode-3 transfer; false for a bad header.
  bool ParseHttpHeader(THttpFileRequest& request);

  int tag = -1;
  bool keepAlive = false;
  int state = CS_CLOSED;
  int index = -1;
  int mode = 0;
  uint32_t lastKeepAlive = 0;
  uint32_t lastActivity = 0;
  uint32_t keepAliveCount = 0;
  void* userData = nullptr;

 private:
  int NextHeaderToken(const std::string& text, size_t& cursor);
  char tokenValue_[kTokenSize] = {};
  int currentToken_ = -1;
  std::deque<TMessageBlock*> outQueue_;
};

}  // namespace connmgr
