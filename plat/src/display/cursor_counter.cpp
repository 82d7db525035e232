// The show-cursor counter: a real count, as callers rely on its value.

#include <atomic>

#include "plat/display.h"

namespace plat {
namespace {

std::atomic<int> count{0};

}  // namespace

int showCursor(bool show) {
  const int now = show ? ++count : --count;
  activeDisplayBackend().cursorChanged();
  return now;
}

int cursorShowCount() { return count.load(); }

}  // namespace plat
