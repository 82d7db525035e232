#pragma once
// The width that floating images take on one side of the page, by pixel row.
// A float sets the indent of its rows to a new value (overwriting what was
// there); rows that no float set have indent 0. Kept as the list of row
// ranges set, not one entry per row, so a tall image costs one entry; ranges
// above the rows layout still asks for are dropped as it moves down.

#include <vector>

namespace html {

class FloatIndents {
 public:
  // The indent at `row`: the value of the latest range holding it, else 0.
  int At(int row) const;
  // Sets rows top .. top + height - 1 to `indent`.
  void Set(int top, int height, int indent);
  // Layout will not ask for rows above `row` again.
  void Forget(int row);
  // The first row below every range (0 when none).
  int Bottom() const;
  void Clear() { ranges_.clear(); }

 private:
  struct Range {
    int top, bottom;  // bottom exclusive
    int indent;
  };
  std::vector<Range> ranges_;  // in the order set: later ones win
};

}  // namespace html
