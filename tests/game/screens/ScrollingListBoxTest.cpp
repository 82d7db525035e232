// List boxes over the chat box's art (picture 10000, its 640 x 480 layout
// moved onto the game area), with their scroll bar pressed and dragged
// through the game's window: the top range, filling from the bottom,
// wrapping (also texts that once never ended), finding and saving rows, row
// clicks, the bar's buttons, slider paging and thumb dragging, the fading
// list's colours, and golden images.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "WidgetFixture.h"
#include "duvo/core/EventArgs.h"
#include "duvo/core/xCurrentFolder.h"
#include "duvo/gfx/StyledTextFields.h"
#include "duvo/io/xFile.h"
#include "game/screens/presentation/ScreenTextWidth.h"
#include "game/screens/widgets/FadingTextList.h"
#include "game/screens/widgets/ScrollBarControl.h"
#include "game/screens/widgets/ScrollingListBox.h"
#include "plat/tempdir.h"

namespace {

using widgettest::StepClock;

// The chat picture's 640 x 480 layout lies at (192, 144) of its 1024 x 768 area.
constexpr int16_t kAreaX = 192, kAreaY = 144;

class Lists : public widgettest::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    parent->MoveBy(xPoint(-kAreaX, -kAreaY));
  }
  void TearDown() override {
    list.reset();
    WidgetTest::TearDown();
  }
  template <class T = ScrollingListBox>
  T* Make(int32_t lastField, int32_t extra, int16_t fillFromBottom, bool bar = false) {
    auto* l = new T(parent.get());
    l->Create(183, lastField, 10000, 15, 0, 1, extra, 1, 200, fillFromBottom);
    if (bar) {
      l->AddScrollButtons(10000, 5, 400, 28, 30, 7, 410, 32, 34);
      l->AddSlider(10000, 9, 2550, 0, 0, 100, 100);
    }
    list.reset(l);
    return l;
  }
  void Show() {
    parent->SendEventCode(list.get(), ET_Start);
    ASSERT_TRUE(UntilEvent(ET_Started));
    Step(6);
    parent->Clear();
  }
  // Screen point of a point of the picture.
  static int X(int x) { return x - kAreaX; }
  static int Y(int y) { return y - kAreaY; }
  std::unique_ptr<ScrollingListBox> list;
};

TEST_F(Lists, TwoRowsInAThreeRowWindowStillScrollOneRow) {
  Make(185, 5, 0);
  list->AddRow({"a"});
  list->AddRow({"b"});
  EXPECT_EQ(list->GetVisibleRows(), 3);
  EXPECT_EQ(list->GetTopMaximum(), 1);
  list->ScrollDown(5);
  EXPECT_EQ(list->GetTop(), 1);
}

TEST_F(Lists, AListFilledFromTheBottomKeepsAScrolledViewOnItsRows) {
  Make(185, 4, 1);
  EXPECT_EQ(list->GetRowCount(), 7) << "full of empty rows";
  EXPECT_EQ(list->GetTop(), 4) << "showing its last rows";
  for (const char* t : {"r1", "r2", "r3"}) list->AddRow({t});
  EXPECT_STREQ(list->GetCell(6, 0), "r3") << "each new row at the bottom";
  EXPECT_STREQ(list->GetCell(4, 0), "r1");
  list->ScrollUp(1);
  EXPECT_EQ(list->GetTop(), 3);
  const std::string seen = list->GetCell(3, 0);
  list->AddRow({"r4"});
  EXPECT_EQ(list->GetTop(), 2) << "the view moves with its rows";
  EXPECT_EQ(list->GetCell(2, 0), seen);
  list->ScrollDown(99);
  list->AddRow({"r5"});
  EXPECT_EQ(list->GetTop(), 4) << "at the bottom it stays there";
  EXPECT_STREQ(list->GetCell(6, 0), "r5");
}

// The rows of a wrapped text, the indents taken off the continuation rows.
std::string Rejoin(ScrollingListBox& l, int first, int last, bool* indented) {
  std::string all = l.GetCell(first, 0);
  *indented = true;
  for (int r = first + 1; r <= last; ++r) {
    const std::string row = l.GetCell(r, 0);
    *indented = *indented && row.rfind("     ", 0) == 0;
    all += row.substr(std::min<size_t>(5, row.size()));
  }
  return all;
}

TEST_F(Lists, WrappingCutsBeforeBlanksAndAlwaysEnds) {
  Make(192, 190, 0);
  struct Case {
    std::string text;
    int width;
  };
  const std::string run(300, 'x');
  const Case cases[] = {
      {"the quick brown fox jumps over the lazy dog and keeps on running round the yard", 200},
      {"hi " + run, 200},  // a head cut at the blank leaves a rest whose only blank starts it
      {run, 120},          // no blank at all, far wider than the 50-character cut
      {"a " + std::string(60, 'W') + " b", 60},
      {"tiny", 3},
  };
  for (const Case& c : cases) {
    list->Clear();
    list->AddWrappedText(c.text.c_str(), c.width);
    const int rows = list->GetRowCount();
    ASSERT_GE(rows, 1) << c.text;
    bool indented = false;
    EXPECT_EQ(Rejoin(*list, 0, rows - 1, &indented), c.text) << "every character once, in order";
    EXPECT_TRUE(indented);
    // Each row fits, unless it is a single character that cannot.
    const ListFont& f = list->DefaultFont();
    ScreenTextWidth measure(f.family, f.size);
    for (int r = 0; r < rows; ++r) {
      const std::string row = std::string(list->GetCell(r, 0)).substr(r > 0 ? 5 : 0);
      const int limit = c.width - measure.Width("W") - (r > 0 ? measure.Width("     ") : 0);
      if (row.size() > 1) {
        EXPECT_LE(measure.Width(row.c_str()), limit) << row;
      }
    }
  }
  list->Clear();
  list->AddWrappedText("one two three four five six seven eight nine ten", 140);
  EXPECT_EQ(std::string(list->GetCell(1, 0)).substr(0, 6), "      ") << "five blanks, then the blank of the cut";
}

TEST_F(Lists, FindRowSeesRowsOutOfViewAndSavingSkipsEmptyRows) {
  Make(185, 6, 0);
  for (const char* t : {"first", "", "third", "fourth", "fifth", "sixth"}) list->AddRow({t});
  list->ScrollDown(9);
  EXPECT_EQ(list->FindRow(0, "first"), 0);
  EXPECT_EQ(list->FindRow(0, "sixth"), 5);
  EXPECT_EQ(list->FindRow(0, "Sixth"), -1);
  const std::string folder = plat::tempFolder();
  ASSERT_FALSE(folder.empty());
  const std::string path = folder + "list-save-" + std::to_string(getpid()) + ".txt";
  unsigned short volatile file = 0;
  ASSERT_EQ(xGuard([&] { file = xFileOpen(xFileSpec(path.c_str()), 5); }), 0);
  list->SaveToFile(file);
  list->SaveToFile(0);
  xGuard([&] { xFileClose(file); });
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "first\r\nthird\r\nfourth\r\nfifth\r\nsixth\r\n");
  std::remove(path.c_str());
}

// The game room starts its score board from the wait screen and again from
// the first round screen: the list must go on drawing the rows that come.
TEST_F(Lists, AListStartedAgainWhileUpStillDrawsNewRows) {
  Make(192, 0, 0);
  Show();
  parent->SendEventCode(list.get(), ET_Start);
  Step(6);
  list->AddRow({"late row"});
  Step(2);
  char text[64] = "";
  GetStyledTextFields()->GetText(183, text, sizeof text);
  EXPECT_STREQ(text, "late row");
}

TEST_F(Lists, AClickedRowIsSelectedAndHighlighted) {
  Make(192, 0, 0);
  for (int r = 0; r < 6; ++r) list->AddRow({("row " + std::to_string(r)).c_str()});
  Show();
  list->EnableCellClicks(1);
  ASSERT_EQ(list->CellRegions().size(), 10u);
  const xRect cell = GetStyledTextFields()->GetFieldRect(183 + 2);
  Click(cell.left + 20, cell.top + 5);
  Drain();
  EXPECT_EQ(parent->Count(ET_ListSelect), 1);
  EXPECT_EQ(list->GetSelection(), 2);
  Step(2);
  EXPECT_EQ(GetStyledTextFields()->GetSecondColor(183 + 2), xColor(0, 0, 0x80)) << "the selection's box";
  EXPECT_EQ(GetStyledTextFields()->GetSecondColor(183 + 1), kNoBoxColor);
  // A press that ends off the row selects nothing.
  const xRect other = GetStyledTextFields()->GetFieldRect(183 + 4);
  Press(other.left + 20, other.top + 5);
  Release(other.left + 20, other.bottom + 40);
  Drain();
  EXPECT_EQ(list->GetSelection(), 2);
  // Hiding a list while a row is held lets the mouse go.
  Press(other.left + 20, other.top + 5);
  Drain();
  ASSERT_NE(MouseInput::GetCapture(), nullptr);
  parent->SendEventCode(list.get(), ET_Stop);
  EXPECT_EQ(MouseInput::GetCapture(), nullptr);
}

TEST_F(Lists, TheBarsButtonsAndSliderScroll) {
  Make(192, 20, 0, true);
  for (int r = 0; r < 30; ++r) list->AddRow({("line " + std::to_string(r)).c_str()});
  Show();
  ScrollBarControl* bar = list->ScrollBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->IsVertical(), 1);
  // The slider's top, and its foot less the thumb's height.
  EXPECT_EQ(bar->GetTrackStart(), 458);
  EXPECT_EQ(bar->GetTrackEnd(), 554 - 16);
  Click(X(818), Y(566));  // down button
  Drain();
  EXPECT_EQ(list->GetTop(), 1);
  Click(X(818), Y(446));  // up button
  Drain();
  EXPECT_EQ(list->GetTop(), 0);
  // The slider below the thumb pages down, and goes on while held.
  Press(X(818), Y(540));
  Drain();
  EXPECT_EQ(list->GetTop(), 9);
  StepClock::now += 301;
  Step(3, 0);
  EXPECT_EQ(list->GetTop(), 18);
  Release(X(818), Y(540));
  Drain();
  Step(6);  // the thumb is drawn once its timer has run
  const xRect thumb = bar->GetThumbRect();
  EXPECT_EQ(thumb.top, bar->PositionOfValue(18));
  // Above the thumb (or level with it, below) pages up.
  Click(X(818), Y(thumb.top - 20));
  Drain();
  EXPECT_EQ(list->GetTop(), 9);
}

TEST_F(Lists, DraggingTheThumbPastTheTrackEndStopsAtTheRangeEnd) {
  Make(192, 20, 0, true);
  for (int r = 0; r < 30; ++r) list->AddRow({("line " + std::to_string(r)).c_str()});
  Show();
  ScrollBarControl* bar = list->ScrollBar();
  Step(6);
  const xRect thumb = bar->GetThumbRect();
  ASSERT_EQ(thumb.top, 458);
  Press(X(thumb.left + 10), Y(thumb.top + 5));
  Drain();
  ASSERT_EQ(bar->IsDragging(), 1);
  Move(X(thumb.left + 10), Y(500));
  Drain();
  EXPECT_EQ(list->GetTop(), bar->ValueOfPosition(500));
  Move(X(830), Y(620));  // far below the bar and off to its side
  Release(X(830), Y(620));
  Drain();
  EXPECT_EQ(bar->IsDragging(), 0);
  EXPECT_EQ(list->GetTop(), 20) << "the range's end";
  EXPECT_EQ(bar->GetThumbRect().top, bar->GetTrackEnd());
  EXPECT_EQ(bar->GetThumbRect().left, 808) << "across the bar the thumb stays in the slider";
  EXPECT_EQ(MouseInput::GetCapture(), nullptr);
  Step(8);
  ExpectGolden("list-dragged", xRect(X(630), Y(430), X(830), Y(580)));
}

TEST(ScrollRange, AnEmptyRangeIsWidened) {
  EventHandler root(nullptr);
  ScrollBarControl bar(&root);
  struct Case {
    int32_t min, max, wantMin, wantMax;
  };
  for (const Case& c : {Case{0, 0, 0, 1}, Case{5, 5, 0, 6}, Case{3, 9, 3, 9}, Case{4, 2, -2, 5}}) {
    bar.SetRange(c.min, c.max);
    EXPECT_EQ(bar.GetRangeMinimum(), c.wantMin) << c.min << " " << c.max;
    EXPECT_EQ(bar.GetRangeMaximum(), c.wantMax) << c.min << " " << c.max;
  }
}

TEST_F(Lists, NewRowsFadeFromWhiteToTheirColourInFiveSeconds) {
  auto* fading = Make<FadingTextList>(192, 10, 1);
  Show();
  const xColor yellow(255, 255, 0);
  fading->AddRow(&yellow, {"hello"});
  const int32_t cell = fading->GetLastAddedCell();
  EXPECT_EQ(fading->GetCellColour(cell), xColor(255, 255, 255));
  auto channel = [](int from, int to, int ms) { return from + (to - from) * ms / 5000; };
  StepClock::now += 2500;
  Step(1, 0);
  EXPECT_EQ(fading->GetCellColour(cell), xColor(255, 255, static_cast<uint8_t>(channel(255, 0, 2500))));
  // Drawn in that colour: the newest row is the last visible field.
  EXPECT_EQ(GetStyledTextFields()->GetTextColor(192), xColor(255, 255, 128));
  StepClock::now += 1200;
  Step(1, 0);
  EXPECT_EQ(fading->GetCellColour(cell).Blue(), channel(255, 0, 3700));
  StepClock::now += 1301;
  Step(1, 0);
  EXPECT_EQ(fading->GetCellColour(cell), yellow);
  EXPECT_EQ(fading->GetFadeState(cell), 2);
}

}  // namespace
