#include <chrono>
#include <optional>
#include <span>

#include "threads/waitable.h"

namespace plat {
namespace {

using Clock = std::chrono::steady_clock;

// Any-mode: the lowest signalled index; all-mode: 0 when every one is signalled.
std::optional<DWORD> satisfiedIndex(std::span<const std::shared_ptr<detail::Waitable>> objects, bool waitAll) {
  if (waitAll) {
    for (const auto& object : objects)
      if (!object->isSignalled()) return std::nullopt;
    for (const auto& object : objects) object->take();
    return 0;
  }
  for (size_t i = 0; i < objects.size(); ++i) {
    if (objects[i]->isSignalled()) {
      objects[i]->take();
      return static_cast<DWORD>(i);
    }
  }
  return std::nullopt;
}

// The objects of one wait, held for its whole length (a handle may be closed
// meanwhile); the usual few are kept without allocating.
class WaitList {
 public:
  explicit WaitList(DWORD count) {
    if (count > kInline) heap_.reserve(count);
  }
  void add(std::shared_ptr<detail::Waitable> object) {
    if (heap_.capacity() == 0) inline_[size_++] = std::move(object);
    else heap_.push_back(std::move(object));
  }
  std::span<const std::shared_ptr<detail::Waitable>> objects() const {
    if (heap_.capacity() == 0) return {inline_, size_};
    return heap_;
  }

 private:
  static constexpr DWORD kInline = 4;
  std::shared_ptr<detail::Waitable> inline_[kInline];
  size_t size_ = 0;
  std::vector<std::shared_ptr<detail::Waitable>> heap_;
};

}  // namespace

DWORD waitForMultipleObjects(DWORD count, const HANDLE* handles, bool waitAll, DWORD timeoutMs) {
  if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || handles == nullptr) return WAIT_FAILED;
  // The deadline is taken on a 64-bit clock, so no time-out wraps; INFINITE has none.
  const std::optional<Clock::time_point> deadline =
      timeoutMs == INFINITE ? std::nullopt : std::optional(Clock::now() + std::chrono::milliseconds(timeoutMs));

  std::unique_lock lock(detail::syncLock());
  WaitList list(count);
  for (DWORD i = 0; i < count; ++i) {
    auto object = detail::lookupHandle(handles[i]);
    if (!object) return WAIT_FAILED;
    if (waitAll) {
      for (const auto& earlier : list.objects())
        if (earlier == object) return WAIT_FAILED;
    }
    list.add(std::move(object));
  }
  const auto objects = list.objects();

  if (auto index = satisfiedIndex(objects, waitAll)) return WAIT_OBJECT_0 + *index;
  if (timeoutMs == 0) return WAIT_TIMEOUT;

  const std::shared_ptr<detail::Parker>& self = detail::Parker::current();
  for (const auto& object : objects) object->addWaiter(self);
  DWORD result = WAIT_TIMEOUT;
  for (;;) {
    if (auto index = satisfiedIndex(objects, waitAll)) {
      result = WAIT_OBJECT_0 + *index;
      break;
    }
    if (deadline && Clock::now() >= *deadline) break;
    const uint32_t ticket = self->ticket();
    lock.unlock();
    self->sleep(ticket, deadline ? &*deadline : nullptr);
    lock.lock();
  }
  for (const auto& object : objects) object->removeWaiter(self);
  return result;
}

DWORD waitForSingleObject(HANDLE handle, DWORD timeoutMs) { return waitForMultipleObjects(1, &handle, false, timeoutMs); }

bool closeHandle(HANDLE handle) {
  std::shared_ptr<detail::Waitable> keepUntilUnlocked;
  std::lock_guard guard(detail::syncLock());
  // The object itself may go only after the lock is released (its destructor
  // may be heavy); waiters hold their own references.
  keepUntilUnlocked = detail::lookupHandle(handle);
  return detail::unregisterHandle(handle);
}

}  // namespace plat
