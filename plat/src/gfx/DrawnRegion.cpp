#include "gfx/DrawnRegion.h"

#include "common/rect_ops.h"

namespace plat::gfx {

void DrawnRegion::add(const RECT& area) {
  if (isEmptyRect(area)) return;
  // Areas already covered, or covering earlier ones, keep the list short.
  size_t kept = 0;
  for (size_t i = 0; i < count_; ++i) {
    if (rectContains(rects_[i], area)) return;
    if (!rectContains(area, rects_[i])) rects_[kept++] = rects_[i];
  }
  count_ = kept;
  if (count_ == kMost) {
    RECT bounds = area;
    for (size_t i = 0; i < count_; ++i) bounds = uniteRects(bounds, rects_[i]);
    rects_[0] = bounds;
    count_ = 1;
    return;
  }
  rects_[count_++] = area;
}

}  // namespace plat::gfx
