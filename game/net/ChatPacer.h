#pragma once
// Paces the player's chat lines, so that a burst of them never gets the
// client disconnected for flooding by the IRC server: up to kBurst lines go
// out at once, then one line every kIntervalMs as the allowance comes back.
// Waiting lines keep their order; game commands never pass through here, so
// they are never held behind chat. Game thread only.

#include <cstddef>
#include <cstdint>

#include "duvo/core/xAllocator.h"

class ChatPacer {
 public:
  static constexpr int kBurst = 5;
  static constexpr uint32_t kIntervalMs = 2000;
  // A flood beyond this many waiting lines is the player's own and is cut.
  static constexpr size_t kMaxWaiting = 32;

  ChatPacer();
  // Queues a line behind the ones waiting; false (and dropped) when
  // kMaxWaiting lines already wait.
  bool Push(const char* line);
  // The next waiting line when the allowance lets it go now.
  bool PopReady(xString* line);
  // Drops every waiting line (the channel they were meant for is left).
  void Clear();
  size_t Waiting() const { return waiting_.size(); }

 private:
  void refill();

  xDeque<xString> waiting_;
  int allowance_ = kBurst;
  uint32_t refilledAt_ = 0;
};
