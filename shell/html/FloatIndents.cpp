/*
 * Answers indent queries from a list of row ranges, searched newest first so that a later float
 * overrides an earlier one.
 */
#include "html/FloatIndents.h"

#include <algorithm>
#include <cstdint>

namespace html {

int FloatIndents::At(int row) const {
  for (auto it = ranges_.rbegin(); it != ranges_.rend(); ++it)
    if (row >= it->top && row < it->bottom) return it->indent;
  return 0;
}

void FloatIndents::Set(int top, int height, int indent) {
  if (height <= 0) return;
  // Clips at the largest int instead of overflowing.
  int bottom = height > INT32_MAX - top ? INT32_MAX : top + height;
  ranges_.push_back({top, bottom, indent});
}

void FloatIndents::Forget(int row) {
  // Since bottom is exclusive, rows 10 to 19 go at Forget(20) but stay at Forget(19).
  ranges_.erase(std::remove_if(ranges_.begin(), ranges_.end(), [row](const Range& r) { return r.bottom <= row; }),
                ranges_.end());
}

int FloatIndents::Bottom() const {
  int bottom = 0;
  for (const Range& r : ranges_) bottom = std::max(bottom, r.bottom);
  return bottom;
}

}  // namespace html
