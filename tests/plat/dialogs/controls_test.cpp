// The controls as plain child windows of an ordinary window (the way a
// program makes an edit field in its own window): their messages and what
// the user's typing does to them, by the classic rules.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plat/controls.h"
#include "plat/dialog.h"
#include "plat/queue.h"
#include "plat/scroll.h"
#include "plat/window.h"

namespace {

using namespace plat;

// Holds the id and notification code of each WM_COMMAND the parent window has received since the
// last clear. It is file-level because parentProc is a plain function with no fixture at hand.
std::vector<std::pair<int, int>> commands;

// The low word of wParam is the control's id and the high word its notification code, so a change
// in edit 101 is noted as (101, EN_CHANGE). The message still goes on to the default handling.
LRESULT parentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) commands.emplace_back(loWord(wParam), hiWord(wParam));
  return defWindowProc(hwnd, message, wParam, lParam);
}

class PlainControls : public ::testing::Test {
 protected:
  void SetUp() override {
    // SetUp runs before each test and nothing here unregisters the class, so from the second test
    // on the name is already taken; the result of registerClass is dropped for that reason.
    WindowClass wc;
    wc.className = "ControlsParent";
    wc.windowProc = parentProc;
    (void)registerClass(wc);
    parent_ = createWindow(0, "ControlsParent", "Parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                           nullptr, nullptr, nullptr);
    // Cleared after the window is made, so that each test starts with an empty list whatever
    // creation or an earlier test left in it.
    commands.clear();
  }
  // Destroying the parent takes its child windows along, which is why the combo box and progress
  // bar tests need not destroy theirs.
  void TearDown() override { destroyWindow(parent_); }
  // A child window's id travels in the menu parameter, and it is the id that later comes back in
  // WM_COMMAND. The cast through intptr_t widens the int to a pointer's size first.
  HWND make(const char* className, DWORD style, int id) {
    return createWindow(0, className, "", WS_CHILD | WS_VISIBLE | style, 10, 10, 150, 100, parent_,
                        reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
  }
  // Sends each character straight to the control as WM_CHAR, with no key messages and no queue, so
  // all of them have been handled when this returns. The BYTE cast keeps characters above 127 from
  // being sign-extended.
  static void type(HWND control, const std::string& text) {
    for (char c : text) sendMessage(control, WM_CHAR, static_cast<BYTE>(c), 1);
  }
  static bool saw(int id, int code) {
    for (const auto& [i, c] : commands)
      if (i == id && c == code) return true;
    return false;
  }
  HWND parent_ = nullptr;
};

// Each row gets a new edit with an id of its own and a cleared command list, so a notice can only
// come from that row's typing. With the limit 5, "abcdefg" stops at "abcde" and the refused
// letters bring EN_MAXTEXT; a letter refused by ES_NUMBER or ES_READONLY does not.
TEST_F(PlainControls, AnEditTakesTypingWithinItsLimitAndItsStyle) {
  struct Case {
    DWORD style;
    size_t limit;  // 0: none set
    std::string typed;
    std::string text;
    bool full;  // EN_MAXTEXT
  };
  const Case cases[] = {
      {ES_AUTOHSCROLL, 0, "hello", "hello", false},
      {ES_AUTOHSCROLL, 5, "abcdefg", "abcde", true},
      {ES_PASSWORD | ES_AUTOHSCROLL, 0, "secret", "secret", false},
      {ES_READONLY, 0, "ignored", "", false},
      {ES_UPPERCASE, 0, "Shout", "SHOUT", false},
      {ES_NUMBER, 0, "4a2", "42", false},
  };
  int id = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed + " " + std::to_string(c.style));
    commands.clear();
    HWND edit = make(kEditClass, c.style, ++id);
    ASSERT_NE(edit, nullptr);
    if (c.limit) sendMessage(edit, EM_LIMITTEXT, c.limit, 0);
    setFocus(edit);
    type(edit, c.typed);
    EXPECT_EQ(getWindowText(edit), c.text);
    EXPECT_EQ(saw(id, EN_MAXTEXT), c.full);
    // EN_CHANGE is expected exactly where some text got in; the read-only row is the one that
    // stays empty and must stay silent.
    EXPECT_EQ(saw(id, EN_CHANGE), !c.text.empty());
    // The mask character affects the display alone: the password row's text was read back in plain
    // letters just above.
    EXPECT_EQ(sendMessage(edit, EM_GETPASSWORDCHAR, 0, 0), (c.style & ES_PASSWORD) ? '*' : 0);
    // No text here is 99 characters long, so a value of 99 left over would show that EM_GETSEL
    // wrote nothing. The range 0 to -1 means everything, which for the empty read-only edit is 0
    // to 0.
    DWORD start = 99, end = 99;
    sendMessage(edit, EM_SETSEL, 0, -1);
    sendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, c.text.size()) << "select all";
    destroyWindow(edit);
  }
}

// A long text to read (a licence): it opens at its start with all of it
// selected, and the bar and the wheel move through its lines.
TEST_F(PlainControls, AReadOnlyMultiLineEditOpensAtItsStartAndItsBarAndWheelScrollIt) {
  HWND edit = make(kEditClass, ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL, 300);
  ASSERT_NE(edit, nullptr);
  std::string text;
  // Forty lines that each end in a line break, and the closing text after them, make 41 lines; the
  // scroll range counts from 0 and so ends at 40.
  for (int line = 1; line <= 40; ++line) text += "Line " + std::to_string(line) + "\r\n";
  text += "The end.";
  setWindowText(edit, text);
  setFocus(edit);
  sendMessage(edit, EM_SETSEL, 0, -1);
  auto bar = [&] {
    SCROLLINFO info;
    info.fMask = SIF_ALL;
    EXPECT_TRUE(getScrollInfo(edit, SB_VERT, &info));
    return info;
  };
  const SCROLLINFO opened = bar();
  EXPECT_EQ(opened.nMin, 0);
  EXPECT_EQ(opened.nMax, 40) << "41 lines";
  // The page is the number of lines that fit, which depends on the font, so the later positions
  // are worked out from it. The page-down step expects 1 + page, which is within the last position
  // 41 - page only for a page of at most 20 lines.
  const int page = static_cast<int>(opened.nPage);
  ASSERT_GT(page, 1);
  ASSERT_LT(page, 41);
  EXPECT_EQ(opened.nPos, 0) << "selecting all scrolled away from the start";
  const int last = 41 - page;
  struct Step {
    const char* name;
    UINT message;
    WPARAM wParam;
    int pos;
  };
  // The steps form a chain, each starting where the one before left the bar, so their order
  // matters: the thumb sets 5, line up gives 4, the top gives 0. One wheel notch moves three
  // lines. The thumb position and the wheel distance travel in the high word of wParam.
  const Step steps[] = {
      {"line down", WM_VSCROLL, SB_LINEDOWN, 1},
      {"page down", WM_VSCROLL, SB_PAGEDOWN, 1 + page},
      {"to the end", WM_VSCROLL, SB_BOTTOM, last},
      {"past the end", WM_VSCROLL, SB_LINEDOWN, last},
      {"thumb dragged", WM_VSCROLL, makeLong(SB_THUMBTRACK, 5), 5},
      {"line up", WM_VSCROLL, SB_LINEUP, 4},
      {"to the top", WM_VSCROLL, SB_TOP, 0},
      {"wheel towards the reader", WM_MOUSEWHEEL, makeLong(0, static_cast<WORD>(-WHEEL_DELTA)), 3},
      {"wheel away", WM_MOUSEWHEEL, makeLong(0, WHEEL_DELTA), 0},
  };
  for (const Step& step : steps) {
    sendMessage(edit, step.message, step.wParam, 0);
    EXPECT_EQ(bar().nPos, step.pos) << step.name;
  }
  DWORD start = 99, end = 99;
  sendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, text.size()) << "scrolling leaves the selection";
  destroyWindow(edit);
}

TEST_F(PlainControls, AComboBoxKeepsItsItemsAsTheCallsSay) {
  HWND combo = make(kComboBoxClass, CBS_DROPDOWNLIST, 7);
  ASSERT_NE(combo, nullptr);
  auto add = [&](const char* text) { return sendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)); };
  // CB_GETLBTEXT is given no buffer size, so the buffer must be large enough for any item used
  // here; the longest has five letters.
  auto text = [&](int index) {
    char buffer[64] = {};
    sendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer));
    return std::string(buffer);
  };
  EXPECT_EQ(add("Modem"), 0);
  EXPECT_EQ(add("LAN"), 1);
  // Inserting at 1 pushes LAN to 2, and the index -1 appends, so the list is now Modem, ISDN, LAN,
  // Cable.
  EXPECT_EQ(sendMessage(combo, CB_INSERTSTRING, 1, reinterpret_cast<LPARAM>("ISDN")), 1);
  EXPECT_EQ(sendMessage(combo, CB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("Cable")), 3);
  EXPECT_EQ(sendMessage(combo, CB_GETCOUNT, 0, 0), 4);
  EXPECT_EQ(text(1), "ISDN");
  // A start index of -1 searches from the first item. Both searches ignore case, but the exact one
  // needs the whole text, so "LA" fails where the prefix search accepts "ca" for Cable.
  EXPECT_EQ(sendMessage(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("lan")), 2);
  EXPECT_EQ(sendMessage(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("LA")), CB_ERR);
  EXPECT_EQ(sendMessage(combo, CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("ca")), 3);
  EXPECT_EQ(sendMessage(combo, CB_GETCURSEL, 0, 0), CB_ERR);
  EXPECT_EQ(sendMessage(combo, CB_SETCURSEL, 2, 0), 2);
  EXPECT_EQ(getWindowText(combo), "LAN");
  EXPECT_EQ(sendMessage(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("mo")), 0);
  EXPECT_EQ(getWindowText(combo), "Modem");
  EXPECT_FALSE(saw(7, CBN_SELCHANGE)) << "setting the selection by message tells nothing";
  // Removing Modem moves the others down by one, which is why ISDN is found at 0 below. Index 9 is
  // out of range and must give CB_ERR without changing the list.
  EXPECT_EQ(sendMessage(combo, CB_DELETESTRING, 0, 0), 3) << "the count left";
  EXPECT_EQ(sendMessage(combo, CB_DELETESTRING, 9, 0), CB_ERR);
  EXPECT_EQ(sendMessage(combo, CB_GETLBTEXTLEN, 9, 0), CB_ERR);
  EXPECT_EQ(text(0), "ISDN");
  sendMessage(combo, CB_RESETCONTENT, 0, 0);
  EXPECT_EQ(sendMessage(combo, CB_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(sendMessage(combo, CB_GETCURSEL, 0, 0), CB_ERR);
}

// Each row depends on the position the row before left. The messages return the previous position,
// and PBM_GETPOS then shows the new one.
TEST_F(PlainControls, AProgressBarStaysInItsRangeAndStepsRoundIt) {
  HWND bar = make(kProgressClass, 0, 8);
  ASSERT_NE(bar, nullptr);
  sendMessage(bar, PBM_SETRANGE32, 0, 10);
  sendMessage(bar, PBM_SETSTEP, 3, 0);
  struct Step {
    UINT message;
    WPARAM wParam;
    LRESULT previous;
    int position;
  };
  // The fourth step goes from 9 to 12, two past the high end 10, and so comes out at 2. Setting a
  // position does not wrap: 50 is held at 10 and -5 at 0.
  const Step steps[] = {
      {PBM_STEPIT, 0, 0, 3},  {PBM_STEPIT, 0, 3, 6}, {PBM_STEPIT, 0, 6, 9},
      {PBM_STEPIT, 0, 9, 2},  // past the high end it starts again from the low end
      {PBM_SETPOS, 50, 2, 10}, {PBM_SETPOS, static_cast<WPARAM>(-5), 10, 0}, {PBM_DELTAPOS, 4, 0, 4},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(sendMessage(bar, s.message, s.wParam, 0), s.previous);
    EXPECT_EQ(sendMessage(bar, PBM_GETPOS, 0, 0), s.position);
  }
  // A non-zero wParam asks for the low limit and zero for the high one.
  EXPECT_EQ(sendMessage(bar, PBM_GETRANGE, 1, 0), 0);
  EXPECT_EQ(sendMessage(bar, PBM_GETRANGE, 0, 0), 10);
}

}  // namespace
