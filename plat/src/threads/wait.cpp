#include <chrono>
#include <optional>

#include "threads/waitable.h"

namespace plat {
namespace {

using Clock = std::chrono::steady_clock;

// Any-mode: the lowest signalled index; all-mode: 0 when every one is signalled.
std::optional<DWORD> satisfiedIndex(const std::vector<std::shared_ptr<detail::Waitable>>& objects, bool waitAll) {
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

}  // namespace

DWORD waitForMultipleObjects(DWORD count, const HANDLE* handles, bool waitAll, DWORD timeoutMs) {
  if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || handles == nullptr) return WAIT_FAILED;
  // The deadline is taken on a 64-bit clock, so no time-out wraps; INFINITE has none.
  const std::optional<Clock::time_point> deadline =
      timeoutMs == INFINITE ? std::nullopt : std::optional(Clock::now() + std::chrono::milliseconds(timeoutMs));

  std::unique_lock lock(detail::syncLock());
  std::vector<std::shared_ptr<detail::Waitable>> objects;
  objects.reserve(count);
  for (DWORD i = 0; i < count; ++i) {
    auto object = detail::lookupHandle(handles[i]);
    if (!object) return WAIT_FAILED;
    if (waitAll) {
      for (const auto& earlier : objects)
        if (earlier == object) return WAIT_FAILED;
    }
    objects.push_back(std::move(object));
  }

  if (auto index = satisfiedIndex(objects, waitAll)) return WAIT_OBJECT_0 + *index;
  if (timeoutMs == 0) return WAIT_TIMEOUT;

  std::condition_variable wakeUp;
  for (const auto& object : objects) object->addWaiter(&wakeUp);
  DWORD result = WAIT_TIMEOUT;
  for (;;) {
    if (auto index = satisfiedIndex(objects, waitAll)) {
      result = WAIT_OBJECT_0 + *index;
      break;
    }
    if (!deadline) {
      wakeUp.wait(lock);
    } else if (wakeUp.wait_until(lock, *deadline) == std::cv_status::timeout) {
      if (auto index = satisfiedIndex(objects, waitAll)) result = WAIT_OBJECT_0 + *index;
      break;
    }
  }
  for (const auto& object : objects) object->removeWaiter(&wakeUp);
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
