/*
 * Provides counting semaphores reached through handles. The count stays between 0 and the maximum:
 * creation checks the range, release refuses to pass the top, and take relies on isSignalled
 * having been true under the same lock.
 */
#include "threads/waitable.h"

namespace plat {
namespace {

class Semaphore final : public detail::Waitable {
 public:
  Semaphore(LONG count, LONG maximum) : count_(count), maximum_(maximum) {}

  bool isSignalled() const override { return count_ > 0; }
  void take() override { --count_; }

  bool release(LONG releaseCount, LONG* previousCount) {
    // Compared as a difference so a huge release count cannot overflow.
    if (releaseCount <= 0 || releaseCount > maximum_ - count_) return false;
    // A refused release leaves both the count and previousCount untouched. With count 2 and
    // maximum 5, releasing 3 succeeds and reports 2, while releasing 4 fails.
    if (previousCount) *previousCount = count_;
    count_ += releaseCount;
    wakeWaiters();
    return true;
  }

 private:
  LONG count_;
  const LONG maximum_;
};

}  // namespace

HANDLE createSemaphore(LONG initialCount, LONG maximumCount) {
  if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount) return nullptr;
  return detail::registerHandle(std::make_shared<Semaphore>(initialCount, maximumCount));
}

bool releaseSemaphore(HANDLE semaphore, LONG releaseCount, LONG* previousCount) {
  std::lock_guard guard(detail::syncLock());
  auto object = detail::lookupHandleAs<Semaphore>(semaphore);
  return object && object->release(releaseCount, previousCount);
}

}  // namespace plat
