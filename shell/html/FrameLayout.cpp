/*
 * Splits a rectangle along one axis among a frameset's children, then recurses into nested
 * framesets with the part each received. Rows win when both rows and cols are set. Sums are 64-bit
 * so that large entries cannot overflow them.
 */
#include "html/FrameLayout.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace html {

void LayoutFrameSet(FrameSet& frameSet, const RECT& rectangle) {
  const bool byRows = !frameSet.rows.empty();
  std::vector<int> sizes = byRows ? frameSet.rows : frameSet.cols;
  const size_t children = frameSet.children.size();
  // Children without an entry count as 0 and join the sharing.
  if (sizes.size() < children) sizes.resize(children, 0);
  const int64_t total = byRows ? int64_t{rectangle.bottom} - rectangle.top + 1
                               : int64_t{rectangle.right} - rectangle.left + 1;
  int64_t sum = 0;
  int64_t zeros = 0;
  for (int s : sizes) {
    sum += s;
    if (s == 0) ++zeros;
  }
  // For 100 pixels and entries 30, 0, 0 the share is 35, giving 0-29, 30-64 and 65-99.
  const int64_t share = zeros > 0 ? std::max<int64_t>(0, (total - sum) / zeros) : 0;

  int64_t offset = 0;
  size_t i = 0;
  for (FrameChild& child : frameSet.children) {
    int64_t size = sizes[i] == 0 ? share : sizes[i];
    // The last child also absorbs the remainder of the division.
    if (i + 1 == children) size = total - offset;
    // A child never reaches back over its neighbours or past the end.
    size = std::clamp<int64_t>(size, 0, std::max<int64_t>(0, total - offset));
    RECT r = rectangle;
    if (byRows) {
      r.top = static_cast<int>(rectangle.top + offset);
      // Edges are inclusive, so a size of 0 puts bottom one above top.
      r.bottom = static_cast<int>(rectangle.top + offset + size - 1);
    } else {
      r.left = static_cast<int>(rectangle.left + offset);
      r.right = static_cast<int>(rectangle.left + offset + size - 1);
    }
    if (child.display) child.display->SetRect(&r);
    if (child.frameSet) LayoutFrameSet(*child.frameSet, r);
    offset += size;
    ++i;
  }
}

}  // namespace html
