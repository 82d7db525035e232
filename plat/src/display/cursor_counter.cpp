// The show-cursor counter: a real count, as callers rely on its value.

#include <atomic>

#include "plat/display.h"

namespace plat {

int showCursor(bool show) {
  static std::atomic<int> count{0};
  return show ? ++count : --count;
}

}  // namespace plat
