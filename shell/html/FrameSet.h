#pragma once
// One FRAMESET of a page: its sizes and its frames and nested framesets in
// document order. A child owns exactly one of the two.

#include <list>
#include <memory>
#include <vector>

#include "html/Display.h"

namespace html {

struct FrameSet;

struct FrameChild {
  std::unique_ptr<Display> display;
  std::unique_ptr<FrameSet> frameSet;
};

struct FrameSet {
  std::vector<int> cols;
  std::vector<int> rows;
  std::list<FrameChild> children;
};

}  // namespace html
