// Button grids over the category screen's art (picture 26000), clicked and
// held through the game's window: radio cells unchecking each other before
// the check is heard, a window of rows paged by held page buttons with the
// scroll indicator following, rows added to a full grid, and a grid
// without a background.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "WidgetFixture.h"
#include "duvo/core/EventArgs.h"
#include "game/screens/presentation/PictureLayer.h"
#include "game/screens/widgets/ButtonControl.h"
#include "game/screens/widgets/ButtonGrid.h"
#include "game/screens/widgets/ButtonStyle.h"

namespace {

using widgettest::PaletteColour;
using widgettest::StepClock;

// Cells k = 0..3 have their rectangles at y = 120 + 60k .. 170 + 60k, x 95..340.
int CellY(int k) { return 145 + 60 * k; }

class Grids : public widgettest::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    ButtonStyle* cells = GetButtonStyle("Categories");
    cells->SetPictureId(26000);
    cells->SetStateFrames(17, 19, 0, 0, 0, 0);
    cells->SetLabelStyle(5, 20, 0, xColor(255, 255, 255), 1);
    ButtonStyle* page = GetButtonStyle("");
    page->SetPictureId(26000);
    page->SetStateFrames(40, 42, 0, 0, 0, 0);
  }
  void TearDown() override {
    // The grid was built on the parent, so it goes before the base class tears down.
    grid.reset();
    WidgetTest::TearDown();
  }
  // Builds a grid one column wide, so a button's id equals its row. Passing 0 for the background
  // also turns the argument after it from 5 to 0.
  void Make(int32_t visible, int32_t total, int32_t kind, int32_t background = 1) {
    grid = std::make_unique<ButtonGrid>(parent.get());
    grid->Setup(visible, 1, total, 26000, 9, 2, 2610, 10, background, background ? 5 : 0, 0, kind, "Categories", 100);
  }
  // Waits for the grid's own start notice, then clears the record. This does for tests that care
  // about later events; one that checks the start must send ET_Start itself.
  void Show() {
    parent->SendEventCode(grid.get(), ET_Start);
    ASSERT_TRUE(UntilEvent(ET_Started));
    Step(3);
    parent->Clear();
  }
  // Pairs each check or uncheck notice with its button id in the order heard, which is what shows
  // that the uncheck comes first.
  std::vector<std::pair<int32_t, int32_t>> Checks() {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (const Msg& m : parent->events)
      if (m.GetCode() == ET_ButtonChecked || m.GetCode() == ET_ButtonUnchecked)
        out.push_back({m.GetCode(), EventArgs::ButtonId(m)});
    return out;
  }
  std::unique_ptr<ButtonGrid> grid;
};

TEST_F(Grids, CheckingARadioCellUnchecksTheOthersFirst) {
  Make(4, 4, ButtonControl::kRadio);
  Show();
  Click(300, CellY(1));
  Drain();
  EXPECT_EQ(Checks(), (std::vector<std::pair<int32_t, int32_t>>{{ET_ButtonChecked, 1}}));
  parent->Clear();
  Click(300, CellY(3));
  Drain();
  // The old cell is cleared before the new one is announced, so a listener that hears the check
  // finds no more than one cell checked.
  EXPECT_EQ(Checks(), (std::vector<std::pair<int32_t, int32_t>>{{ET_ButtonUnchecked, 1}, {ET_ButtonChecked, 3}}));
  // The user clicked cell 3, not cell 1, so the uncheck is marked as made by code.
  EXPECT_EQ(EventArgs::ButtonByUser(*parent->Last(ET_ButtonUnchecked)), 0);
  EXPECT_EQ(grid->GetButton(1, 0)->IsChecked(), 0);
  Step(4);
  // For cell 3 the sampled row is 145 + 180 + 20 = 345, just inside its lower edge at 350.
  EXPECT_NE(Pixel(150, CellY(3) + 20), Pixel(150, CellY(1) + 20)) << "the checked cell looks apart";
  EXPECT_EQ(Pixel(150, CellY(1) + 20), Pixel(150, CellY(2) + 20)) << "as the other unchecked ones";
}

TEST_F(Grids, AFullWindowHasNoIndicatorAndPageButtonsDoNotMoveIt) {
  // Two visible rows of two leave nothing to scroll: the top stays at 0, and the indicator frame
  // reads 0 even though scroll frames are set.
  Make(2, 2, ButtonControl::kPush);
  grid->SetScrollFrames(30, 32, 34);
  grid->AddPageDownButton(38, 2650, "");
  Show();
  EXPECT_EQ(grid->GetIndicatorFrame(), 0);
  Click(357, 370);
  Drain();
  EXPECT_EQ(grid->GetTop(), 0);
}

TEST_F(Grids, HeldPageButtonsScrollRowByRowAndTheIndicatorFollows) {
  Make(2, 5, ButtonControl::kPush);
  // By the checks below, the first frame (30) is for the bottom, the second (32) for the top and
  // the third (34) for places between.
  grid->SetScrollFrames(30, 32, 34);
  grid->AddPageUpButton(36, 2650, "");
  grid->AddPageDownButton(38, 2660, "");
  for (int r = 0; r < 5; ++r) grid->AddRow(("Row " + std::to_string(r)).c_str());
  Show();
  EXPECT_EQ(grid->GetIndicatorFrame(), 32) << "at the top";
  const uint32_t atTop = Pixel(356, 200);
  // The button stays down until the release further on, so the scrolling in between comes from the
  // first press and its repeats.
  Press(357, 370);
  Drain();
  EXPECT_EQ(grid->GetTop(), 1) << "one row at once";
  EXPECT_EQ(grid->GetIndicatorFrame(), 34);
  // One millisecond past the 300 ms a held button waits; the later steps of 51 pass its 50 ms
  // repeat in the same way.
  StepClock::now += 301;
  Step(3, 0);
  EXPECT_EQ(grid->GetTop(), 2) << "again with the first repeat";
  StepClock::now += 51;
  Step(3, 0);
  EXPECT_EQ(grid->GetTop(), 3);
  EXPECT_EQ(grid->GetIndicatorFrame(), 30) << "at the bottom";
  // Five rows with two visible put the last top at 5 - 2 = 3, and a further repeat must leave it
  // there.
  StepClock::now += 51;
  Step(3, 0);
  EXPECT_EQ(grid->GetTop(), 3) << "not past the last window";
  Release(357, 370);
  Drain();
  Step(4);
  EXPECT_NE(Pixel(356, 200), atTop) << "the indicator at the bottom looks apart";
  // The window shows rows 3 and 4: their buttons take the two cells.
  EXPECT_EQ(grid->CellRect(3, 0), xRect(95, 120, 340, 170));
  // A row scrolled out of the window has an empty rectangle.
  EXPECT_EQ(grid->CellRect(1, 0), xRect());
  // The second cell now shows row 3 + 1 = 4, so the click must carry that id and not the cell's
  // place in the window.
  Click(300, CellY(1));
  Drain();
  const Msg* clicked = parent->Last(ET_ButtonClicked);
  ASSERT_NE(clicked, nullptr);
  EXPECT_EQ(EventArgs::ButtonId(*clicked), 4);
  // The page button's press and its repeats stay inside the grid, which acts on them itself.
  EXPECT_EQ(parent->Count(ET_ButtonPressed), 1) << "only the cell's press reaches the parent";
}

TEST_F(Grids, AddingARowToAFullGridMovesEveryLabelUp) {
  Make(2, 3, ButtonControl::kPush);
  // Three rows fill the grid, and the fourth pushes "one" out. The labels are read without showing
  // the grid, so the shift does not wait for drawing.
  for (const char* t : {"one", "two", "three", "four"}) grid->AddRow(t);
  EXPECT_STREQ(grid->GetButton(0, 0)->GetLabel(), "two");
  EXPECT_STREQ(grid->GetButton(1, 0)->GetLabel(), "three");
  EXPECT_STREQ(grid->GetButton(2, 0)->GetLabel(), "four");
}

TEST_F(Grids, WithoutABackgroundItComesUpAtOnceAndHidesWithoutNotice) {
  Make(4, 4, ButtonControl::kPush, 0);
  parent->SendEventCode(grid.get(), ET_Start);
  EXPECT_EQ(grid->IsShown(), 1);
  Step(2);
  EXPECT_EQ(parent->Count(ET_Started), 1);
  // No stop notice follows even after ten steps, so code that hides such a grid must not wait for
  // one.
  parent->SendEventCode(grid.get(), ET_Stop);
  Step(10);
  EXPECT_EQ(parent->Count(ET_Stopped), 0);
}

TEST_F(Grids, TheGridMatchesItsGoldenImage) {
  Make(4, 4, ButtonControl::kRadio);
  const char* names[] = {"Animals", "Food", "History", "Science"};
  for (int r = 0; r < 4; ++r) grid->SetCell(r, 0, names[r]);
  Show();
  // Row 2 is "History", so the image holds one checked cell among unchecked ones.
  Click(300, CellY(2));
  Drain();
  Step(6);
  ExpectGolden("grid-checked", xRect(85, 110, 370, 360));
}

}  // namespace
