/*
 * Collects wake requests while the mutex is held and carries them out after releasing it. Requests
 * fill the inline slots first and spill into a vector; unlock moves both into locals before
 * letting go, because the next holder may start filling them at once.
 */
#include "threads/wake_deferring_mutex.h"

#include <utility>

#include "plat/sync.h"

namespace plat::detail {

void WakeDeferringMutex::hold(const std::shared_ptr<Parker>& parker, HANDLE event) {
  // One wake per parker or event is enough for everything held back.
  for (size_t i = 0; i < inlineCount_; ++i)
    if (inline_[i].parker == parker && inline_[i].event == event) return;
  if (inlineCount_ < kInline) {
    Wake& wake = inline_[inlineCount_++];
    wake.parker = parker;
    wake.event = event;
    return;
  }
  more_.push_back(Wake{parker, event});
}

void WakeDeferringMutex::unparkAfterUnlock(const std::shared_ptr<Parker>& parker) {
  if (parker) hold(parker, nullptr);
}

void WakeDeferringMutex::setEventAfterUnlock(HANDLE event) {
  if (event) hold(nullptr, event);
}

void WakeDeferringMutex::make(const Wake& wake) {
  if (wake.parker) wake.parker->unpark();
  if (wake.event) setEvent(wake.event);
}

void WakeDeferringMutex::unlock() {
  const size_t count = inlineCount_;
  // The vector fills only after the inline slots are full, so a zero count means it is empty too.
  if (count == 0) {
    mutex_.unlock();
    return;
  }
  inlineCount_ = 0;
  // The usual hand-over: one wake.
  if (count == 1 && more_.empty()) {
    const Wake wake = std::move(inline_[0]);
    // The move empties the parker but leaves the event handle behind, so the slot is cleared
    // explicitly.
    inline_[0] = Wake{};
    mutex_.unlock();
    make(wake);
    return;
  }
  Wake due[kInline];
  for (size_t i = 0; i < count; ++i) due[i] = std::exchange(inline_[i], Wake{});
  std::vector<Wake> overflow;
  overflow.swap(more_);
  mutex_.unlock();
  for (size_t i = 0; i < count; ++i) make(due[i]);
  for (const Wake& wake : overflow) make(wake);
}

}  // namespace plat::detail
