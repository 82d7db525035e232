/*
 * Ties two ring buffers to a socket's life: the first successful Open allocates them, later opens
 * reuse them, and Shutdown and Close empty them without freeing them.
 */
#include "TBufferedSocket.h"

#include <algorithm>
#include <new>

namespace connmgr {

bool TBufferedSocket::Open() {
  if (!TSocket::Open()) return false;
  if (!receive_ || !send_) {
    const int size = std::clamp(ReceiveBufferSize(), kMinBuffer, kMaxBuffer);
    receive_.reset(new (std::nothrow) TBuffer(size));
    send_.reset(new (std::nothrow) TBuffer(size));
    if (!receive_ || !send_ || !receive_->Init() || !send_->Init()) {
      // Both are dropped together, so a later Open allocates the pair afresh.
      receive_.reset();
      send_.reset();
      TSocket::Close();
      return false;
    }
  }
  return true;
}

void TBufferedSocket::Shutdown() {
  TSocket::Shutdown();
  if (receive_) receive_->Clear();
  if (send_) send_->Clear();
}

void TBufferedSocket::Close() {
  TSocket::Close();
  if (receive_) receive_->Clear();
  if (send_) send_->Clear();
}

}  // namespace connmgr
