// Hooks through which the graphics seam provides window device contexts.

#include <mutex>

#include "plat/display.h"

namespace plat {
namespace {

std::mutex& hooksLock() {
  static std::mutex lock;
  return lock;
}

WindowDcHooks& installed() {
  static WindowDcHooks hooks;
  return hooks;
}

}  // namespace

void setWindowDcHooks(const WindowDcHooks& hooks) {
  std::lock_guard guard(hooksLock());
  installed() = hooks;
}

WindowDcHooks windowDcHooks() {
  std::lock_guard guard(hooksLock());
  return installed();
}

}  // namespace plat
