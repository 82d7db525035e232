// Framesets divide their window among their frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "html/FrameLayout.h"

namespace html {
namespace {

// Writes each rectangle it is given to a shared log as left,top,right,bottom. The log is borrowed
// and must outlive the display.
class RectDisplay : public Display {
 public:
  explicit RectDisplay(std::vector<std::string>* log) : log_(log) {}
  void SetRect(const RECT* r) override {
    log_->push_back(std::to_string(r->left) + "," + std::to_string(r->top) + "," + std::to_string(r->right) + "," +
                    std::to_string(r->bottom));
  }

 private:
  std::vector<std::string>* log_;
};

// Frames are logged in the order they are laid out. The log is declared before the set, so it is
// still there when the displays that point to it are destroyed.
std::vector<std::string> Divide(std::vector<int> cols, std::vector<int> rows, int frames, int width, int height) {
  std::vector<std::string> log;
  FrameSet set;
  set.cols = std::move(cols);
  set.rows = std::move(rows);
  for (int i = 0; i < frames; ++i) set.children.push_back(FrameChild{std::make_unique<RectDisplay>(&log), nullptr});
  // Right and bottom edges are inclusive: a window 640 wide runs from 0 to 639, hence the - 1.
  LayoutFrameSet(set, RECT{0, 0, width - 1, height - 1});
  return log;
}

TEST(HtmlFrameLayoutTest, SizesSharesAndTheRest) {
  using V = std::vector<std::string>;
  // A size of 0 stands for a star, a share of the rest: 100 pixels end at 99 and the second frame
  // takes 100 to 639.
  EXPECT_EQ(Divide({100, 0}, {}, 2, 640, 480), (V{"0,0,99,479", "100,0,639,479"}));
  // 100, 200, *, *: the stars share what 300 leaves; the last takes what division leaves.
  EXPECT_EQ(Divide({100, 200, 0, 0}, {}, 4, 641, 480),
            (V{"0,0,99,479", "100,0,299,479", "300,0,469,479", "470,0,640,479"}));
  // Rows win over cols.
  EXPECT_EQ(Divide({50, 0}, {100, 0}, 2, 640, 480), (V{"0,0,639,99", "0,100,639,479"}));
  // Fewer sizes than frames: the missing ones are stars.
  EXPECT_EQ(Divide({100}, {}, 3, 300, 10), (V{"0,0,99,9", "100,0,199,9", "200,0,299,9"}));
}

TEST(HtmlFrameLayoutTest, OverfullSizesNeverGiveANegativeFrame) {
  using V = std::vector<std::string>;
  // The second 500 is cut to the 140 pixels still left, 500 to 639.
  EXPECT_EQ(Divide({500, 500}, {}, 2, 640, 480), (V{"0,0,499,479", "500,0,639,479"}));
  // Nothing is left for the third frame: an empty rectangle, not one of -360 pixels.
  EXPECT_EQ(Divide({500, 500, 0}, {}, 3, 640, 480), (V{"0,0,499,479", "500,0,639,479", "640,0,639,479"}));
}

TEST(HtmlFrameLayoutTest, NestedFramesetsDivideTheirShare) {
  std::vector<std::string> log;
  FrameSet outer;
  outer.cols = {200, 0};
  outer.children.push_back(FrameChild{std::make_unique<RectDisplay>(&log), nullptr});
  auto inner = std::make_unique<FrameSet>();
  inner->rows = {0, 0};
  inner->children.push_back(FrameChild{std::make_unique<RectDisplay>(&log), nullptr});
  inner->children.push_back(FrameChild{std::make_unique<RectDisplay>(&log), nullptr});
  // A child holds either a display or a nested set, the other pointer being null. The inner set
  // divides only its own share, 200 to 639, into two rows of 240.
  outer.children.push_back(FrameChild{nullptr, std::move(inner)});
  LayoutFrameSet(outer, RECT{0, 0, 639, 479});
  EXPECT_EQ(log, (std::vector<std::string>{"0,0,199,479", "200,0,639,239", "200,240,639,479"}));
}

}  // namespace
}  // namespace html
