/*
 * Queues chat lines and releases them against an allowance that PopReady first tops up from the
 * clock, so no timer is needed.
 */
#include "game/net/ChatPacer.h"

#include <utility>

#include "duvo/core/xClock.h"

ChatPacer::ChatPacer() : refilledAt_(xGetMilliseconds()) {}

bool ChatPacer::Push(const char* line) {
  if (waiting_.size() >= kMaxWaiting) return false;
  waiting_.emplace_back(line ? line : "");
  return true;
}

bool ChatPacer::PopReady(xString* line) {
  refill();
  if (waiting_.empty() || allowance_ == 0) return false;
  *line = std::move(waiting_.front());
  waiting_.pop_front();
  --allowance_;
  return true;
}

void ChatPacer::Clear() { waiting_.clear(); }

void ChatPacer::refill() {
  uint32_t now = xGetMilliseconds();
  // A full allowance earns nothing: the interval runs from the first line spent.
  if (allowance_ >= kBurst) {
    refilledAt_ = now;
    return;
  }
  uint32_t earned = (now - refilledAt_) / kIntervalMs;
  if (earned == 0) return;
  uint32_t room = static_cast<uint32_t>(kBurst - allowance_);
  allowance_ += static_cast<int>(earned < room ? earned : room);
  // Only whole intervals are paid out: after 4500 ms two lines are earned and the mark moves 4000
  // ms, leaving 500 ms towards the next.
  refilledAt_ += earned * kIntervalMs;
}
