/*
 * Provides events that threads wait on through handles. Setting and resetting look the object up
 * and change it under syncLock, which guards the signalled flag.
 */
#include "threads/waitable.h"

namespace plat {
namespace {

class Event final : public detail::Waitable {
 public:
  Event(bool manualReset, bool signalled) : manualReset_(manualReset), signalled_(signalled) {}

  bool isSignalled() const override { return signalled_; }
  // Consumes the signal for an auto-reset event; a manual-reset one stays signalled until reset.
  void take() override {
    if (!manualReset_) signalled_ = false;
  }
  // Signals do not add up: setting twice before a take leaves one.
  void set() {
    signalled_ = true;
    wakeWaiters();
  }
  void reset() { signalled_ = false; }

 private:
  const bool manualReset_;
  bool signalled_;
};

}  // namespace

HANDLE createEvent(bool manualReset, bool initiallySignalled) {
  return detail::registerHandle(std::make_shared<Event>(manualReset, initiallySignalled));
}

bool setEvent(HANDLE event) {
  std::lock_guard guard(detail::syncLock());
  auto object = detail::lookupHandleAs<Event>(event);
  if (!object) return false;
  object->set();
  return true;
}

bool resetEvent(HANDLE event) {
  std::lock_guard guard(detail::syncLock());
  auto object = detail::lookupHandleAs<Event>(event);
  if (!object) return false;
  object->reset();
  return true;
}

}  // namespace plat
