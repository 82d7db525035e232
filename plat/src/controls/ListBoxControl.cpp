// "ListBox": a list of texts (sorted with LBS_SORT), one selected, with a
// vertical scroll bar when it has WS_VSCROLL. A click or the arrow keys
// select; with LBS_NOTIFY the parent hears LBN_SELCHANGE and LBN_DBLCLK.
// The same class, made as a pop-up, is the drop-down list of a combo box.

#include <algorithm>

#include "common/ascii_case.h"
#include "controls/ClassicDraw.h"
#include "controls/ControlBase.h"
#include "controls/ControlClasses.h"
#include "controls/ControlText.h"
#include "controls/RowScrolling.h"
#include "controls/ListMessages.h"
#include "plat/keys.h"
#include "plat/scroll.h"

namespace plat::detail {
namespace {

// Holds the items, the selected index and the top row of a list in one state object per window,
// and serves both a plain list box and a combo box's drop-down. Clicks and keys go through
// selectByUser, which scrolls the row into view and then reports through tellSelection, to the
// combo if one was set and otherwise to the parent. The LB_ messages change the same state without
// reporting. All scrolling passes through setTop, which keeps the top row in range and the bar in
// step.
constexpr size_t kMaxItems = 32767;

struct Item {
  std::string text;
  LPARAM data = 0;
};

// A selected index of -1 means none; any other must stay below items.size(), so inserting and
// deleting adjust it. A non-null combo switches the list to drop-down behaviour: it takes no focus
// on a click, picks on release and reports to that window.
struct ListState : ControlState {
  std::vector<Item> items;
  int selected = -1;
  int top = 0;
  HWND combo = nullptr;
};

DWORD styleOf(HWND hwnd) { return static_cast<DWORD>(getWindowLongPtr(hwnd, GWL_STYLE)); }

int itemHeight(HWND hwnd, const ListState& s) {
  HDC dc = getDC(hwnd);
  HGDIOBJ old = selectObject(dc, static_cast<HGDIOBJ>(fontOf(s)));
  const int height = lineHeightOf(dc);
  selectObject(dc, old);
  releaseDC(hwnd, dc);
  // At least 1, since row counts and hit-testing divide by it.
  return std::max(1, height);
}

// Counts whole rows only, so a row cut off at the bottom is painted but not regarded as visible: a
// height of 100 with 16-pixel rows gives 6. A list lower than one row still counts 1, so paging
// keeps moving.
int visibleRows(HWND hwnd, const ListState& s) {
  RECT client;
  getClientRect(hwnd, &client);
  return std::max(1, static_cast<int>(client.bottom) / itemHeight(hwnd, s));
}

void updateScrollBar(HWND hwnd, ListState& s) {
  if (!(styleOf(hwnd) & WS_VSCROLL)) return;
  SCROLLINFO info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMin = 0;
  info.nMax = std::max(0, static_cast<int>(s.items.size()) - 1);
  info.nPage = static_cast<UINT>(visibleRows(hwnd, s));
  info.nPos = s.top;
  setScrollInfo(hwnd, SB_VERT, &info, 1);
}

void setTop(HWND hwnd, ListState& s, int top) {
  const int rows = visibleRows(hwnd, s);
  // Keeps the last page full: 20 items with 6 visible rows allow tops 0 to 14, and a list that
  // fits allows only 0.
  top = std::clamp(top, 0, std::max(0, static_cast<int>(s.items.size()) - rows));
  // An unchanged top also skips the scroll bar, so code that changes the number of items has to
  // call updateScrollBar itself.
  if (top == s.top) return;
  s.top = top;
  updateScrollBar(hwnd, s);
  invalidateRect(hwnd, nullptr, 1);
}

void ensureVisible(HWND hwnd, ListState& s, int index) {
  if (index < 0) return;
  const int rows = visibleRows(hwnd, s);
  if (index < s.top) setTop(hwnd, s, index);
  // Makes the row the last whole one: with 6 rows from top 0, index 9 moves the top to 4 and shows
  // 4 to 9.
  if (index >= s.top + rows) setTop(hwnd, s, index - rows + 1);
}

void paintList(HWND hwnd, ListState& s) {
  ControlPaint paint(hwnd, s);
  HDC dc = paint.dc();
  if (!dc) return;
  const RECT client = paint.client();
  const bool enabled = isWindowEnabled(hwnd) != 0;
  fillSysColor(dc, client, enabled ? COLOR_WINDOW : COLOR_BTNFACE);
  const int height = lineHeightOf(dc);
  const bool focused = getFocus() == hwnd;
  for (int i = s.top; i < static_cast<int>(s.items.size()); ++i) {
    const int y = (i - s.top) * height;
    if (y >= client.bottom) break;
    const RECT row{client.left, y, client.right, y + height};
    const bool selected = i == s.selected;
    if (selected) fillSysColor(dc, row, COLOR_HIGHLIGHT);
    RECT text{row.left + 2, row.top, row.right - 2, row.bottom};
    drawControlText(dc, s.items[static_cast<size_t>(i)].text, text, kTextLeft | kTextNoPrefix,
                    getSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT), !enabled);
    if (selected && focused) drawFocusRect(dc, row);
  }
}

// A combo is told the index and whether to close its list; a plain list's parent hears only
// LBN_SELCHANGE, and only with LBS_NOTIFY. The receiver may destroy the list, so callers must
// check the window before using it again.
void tellSelection(HWND hwnd, ListState& s, bool close) {
  if (s.combo) {
    sendMessage(s.combo, kComboPicked, static_cast<WPARAM>(s.selected), close ? 1 : 0);
    return;
  }
  if (styleOf(hwnd) & LBS_NOTIFY) notifyParent(hwnd, LBN_SELCHANGE);
}

// Callers may pass an index past either end of a filled list, as Page Up and Page Down do, and get
// the first or last item.
void selectByUser(HWND hwnd, ListState& s, int index, bool close) {
  index = std::clamp(index, 0, static_cast<int>(s.items.size()) - 1);
  if (s.items.empty()) return;
  const bool changed = index != s.selected;
  s.selected = index;
  ensureVisible(hwnd, s, index);
  invalidateRect(hwnd, nullptr, 1);
  // Picking the item already selected is no change, but a drop-down must still hear of it in order
  // to close.
  if (changed || close) tellSelection(hwnd, s, close);
}

// Looks from the item after the given one, wraps round and tries that one last: with 5 items and 3
// given, the order is 4, 0, 1, 2, 3. A negative or too large index starts at 0. Case is ignored,
// and unless exact is set a matching beginning is enough.
int findItem(const ListState& s, WPARAM after, LPARAM text, bool exact) {
  if (!text) return -1;
  const std::string wanted = reinterpret_cast<const char*>(text);
  const int count = static_cast<int>(s.items.size());
  const int start = static_cast<intptr_t>(after) < 0 || static_cast<int>(after) >= count ? 0 : static_cast<int>(after) + 1;
  for (int n = 0; n < count; ++n) {
    const int i = (start + n) % count;
    const std::string& item = s.items[static_cast<size_t>(i)].text;
    if (exact ? equalsIgnoringCase(item, wanted)
              : (item.size() >= wanted.size() && equalsIgnoringCase(std::string_view(item).substr(0, wanted.size()), wanted)))
      return i;
  }
  return -1;
}

LRESULT insertItem(HWND hwnd, ListState& s, intptr_t at, const char* text, bool sorted) {
  if (s.items.size() >= kMaxItems) return LB_ERR;
  Item item{text ? text : "", 0};
  size_t index;
  if (sorted) {
    index = 0;
    while (index < s.items.size() && asciiLower(s.items[index].text) <= asciiLower(item.text)) ++index;
  } else {
    index = at < 0 || static_cast<size_t>(at) > s.items.size() ? s.items.size() : static_cast<size_t>(at);
  }
  // A negative position appends, but one beyond the end is refused before anything is changed.
  if (!sorted && at >= 0 && static_cast<size_t>(at) > s.items.size()) return LB_ERR;
  s.items.insert(s.items.begin() + static_cast<std::ptrdiff_t>(index), std::move(item));
  // Keeps the same item selected: with 2 selected, an insertion at 1 makes it 3. No selection, -1,
  // is below every index and stays.
  if (s.selected >= static_cast<int>(index)) ++s.selected;
  updateScrollBar(hwnd, s);
  invalidateRect(hwnd, nullptr, 1);
  return static_cast<LRESULT>(index);
}

// The index is unsigned, so a -1 from the caller becomes a huge value and fails here too.
bool validIndex(const ListState& s, WPARAM index) { return index < s.items.size(); }

LRESULT listProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    attachControlState(hwnd, std::make_shared<ListState>());
    return defWindowProc(hwnd, message, wParam, lParam);
  }
  auto s = stateOf<ListState>(hwnd);
  if (!s) return defWindowProc(hwnd, message, wParam, lParam);
  LRESULT result = 0;
  const bool sorted = (styleOf(hwnd) & LBS_SORT) != 0;
  switch (message) {
    case WM_PAINT:
      paintList(hwnd, *s);
      return 0;
    case WM_SIZE:
      updateScrollBar(hwnd, *s);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case kListSetCombo:
      s->combo = reinterpret_cast<HWND>(lParam);
      return 0;
    // Selects as a key press would, so the combo is told of a change but not asked to close.
    case kListPickRow:
      selectByUser(hwnd, *s, static_cast<int>(wParam), false);
      return 0;
    case LB_ADDSTRING:
      return insertItem(hwnd, *s, -1, reinterpret_cast<const char*>(lParam), sorted);
    // Goes exactly where asked, even in a list with LBS_SORT.
    case LB_INSERTSTRING:
      return insertItem(hwnd, *s, static_cast<intptr_t>(wParam), reinterpret_cast<const char*>(lParam), false);
    case LB_DELETESTRING:
      if (!validIndex(*s, wParam)) return LB_ERR;
      s->items.erase(s->items.begin() + static_cast<std::ptrdiff_t>(wParam));
      if (s->selected == static_cast<int>(wParam)) s->selected = -1;
      else if (s->selected > static_cast<int>(wParam)) --s->selected;
      // The shorter list may no longer reach down to the old top row, so the top is clamped again.
      // The bar is updated separately because setTop does nothing when the top stays.
      setTop(hwnd, *s, s->top);
      updateScrollBar(hwnd, *s);
      invalidateRect(hwnd, nullptr, 1);
      return static_cast<LRESULT>(s->items.size());
    case LB_RESETCONTENT:
      s->items.clear();
      s->selected = -1;
      s->top = 0;
      updateScrollBar(hwnd, *s);
      invalidateRect(hwnd, nullptr, 1);
      return 0;
    case LB_SETCURSEL:
      // An index that names no item clears the selection, whether or not an error is returned.
      if (static_cast<intptr_t>(wParam) < 0 || !validIndex(*s, wParam)) {
        s->selected = -1;
        invalidateRect(hwnd, nullptr, 1);
        return static_cast<intptr_t>(wParam) < 0 ? 0 : LB_ERR;
      }
      s->selected = static_cast<int>(wParam);
      ensureVisible(hwnd, *s, s->selected);
      invalidateRect(hwnd, nullptr, 1);
      return s->selected;
    case LB_GETCURSEL:
      return s->selected;
    case LB_GETTEXT:
      if (!validIndex(*s, wParam)) return LB_ERR;
      // The message carries no buffer size, so the caller's buffer must have room for the
      // LB_GETTEXTLEN result plus a terminator.
      return copyTextOut(s->items[wParam].text, s->items[wParam].text.size() + 1, lParam);
    case LB_GETTEXTLEN:
      return validIndex(*s, wParam) ? static_cast<LRESULT>(s->items[wParam].text.size()) : LB_ERR;
    case LB_GETCOUNT:
      return static_cast<LRESULT>(s->items.size());
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
      return findItem(*s, wParam, lParam, message == LB_FINDSTRINGEXACT);
    case LB_SELECTSTRING: {
      const int found = findItem(*s, wParam, lParam, false);
      if (found < 0) return LB_ERR;
      s->selected = found;
      ensureVisible(hwnd, *s, found);
      invalidateRect(hwnd, nullptr, 1);
      return found;
    }
    case LB_GETITEMDATA:
      return validIndex(*s, wParam) ? s->items[wParam].data : LB_ERR;
    case LB_SETITEMDATA:
      if (!validIndex(*s, wParam)) return LB_ERR;
      s->items[wParam].data = lParam;
      return 0;
    case LB_GETTOPINDEX:
      return s->top;
    case LB_SETTOPINDEX:
      setTop(hwnd, *s, static_cast<int>(wParam));
      return 0;
    case WM_VSCROLL:
      setTop(hwnd, *s, requestedTopRow(wParam, s->top, visibleRows(hwnd, *s)));
      return 0;
    case WM_MOUSEWHEEL:
      setTop(hwnd, *s, wheelTopRow(wParam, s->top));
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (!s->combo) {
        activateForClick(hwnd);
        if (getFocus() != hwnd) setFocus(hwnd);
        if (!isWindow(hwnd)) return 0;
      }
      const POINT p = pointOf(lParam);
      RECT client;
      getClientRect(hwnd, &client);
      // A press outside a drop-down's client area dismisses it; a plain list ignores it.
      if (!inside(client, p)) {
        if (s->combo) sendMessage(s->combo, kComboDismissed, 0, 0);
        return 0;
      }
      // With top row 4 and 16-pixel rows, y = 35 gives 4 + 2 = 6. The space below the last item
      // gives an index past the end and picks nothing.
      const int index = s->top + p.y / itemHeight(hwnd, *s);
      if (index >= static_cast<int>(s->items.size())) return 0;
      if (s->combo) return 0;  // a drop-down list picks on release
      selectByUser(hwnd, *s, index, false);
      // The selection was reported just before, and the parent may have destroyed the list in
      // reply.
      if (message == WM_LBUTTONDBLCLK && isWindow(hwnd) && (styleOf(hwnd) & LBS_NOTIFY)) notifyParent(hwnd, LBN_DBLCLK);
      return 0;
    }
    case WM_LBUTTONUP: {
      if (!s->combo) return 0;
      const POINT p = pointOf(lParam);
      RECT client;
      getClientRect(hwnd, &client);
      if (!inside(client, p)) return 0;
      const int index = s->top + p.y / itemHeight(hwnd, *s);
      // Asks the combo to close even if the item was already selected. A release outside the
      // client area or below the last item leaves the list open.
      if (index < static_cast<int>(s->items.size())) selectByUser(hwnd, *s, index, true);
      return 0;
    }
    case WM_KEYDOWN: {
      const int rows = visibleRows(hwnd, *s);
      const int count = static_cast<int>(s->items.size());
      // Targets may run past either end, as selectByUser brings them back. With nothing selected,
      // Up and Down both go to row 0.
      int target = s->selected;
      switch (wParam) {
        case VK_UP: target = s->selected < 0 ? 0 : s->selected - 1; break;
        case VK_DOWN: target = s->selected + 1; break;
        case VK_PRIOR: target = s->selected - rows; break;
        case VK_NEXT: target = s->selected + rows; break;
        case VK_HOME: target = 0; break;
        case VK_END: target = count - 1; break;
        case VK_RETURN:
          if (s->combo) sendMessage(s->combo, kComboPicked, static_cast<WPARAM>(s->selected), 1);
          return 0;
        case VK_ESCAPE:
          if (s->combo) sendMessage(s->combo, kComboDismissed, 0, 0);
          return 0;
        default: return 0;
      }
      // An empty list has no row to go to, so the keys do nothing there.
      if (count > 0) selectByUser(hwnd, *s, target, false);
      return 0;
    }
    case WM_CHAR: {
      if (wParam < 32) return 0;
      const char typed[2] = {static_cast<char>(wParam), 0};
      // The search starts after the selected item, so repeating a letter steps through its
      // matches: in "bar", "cat", "box" with "bar" selected, b gives "box" and then "bar" again.
      const int found = findItem(*s, static_cast<WPARAM>(s->selected), reinterpret_cast<LPARAM>(typed), false);
      if (found >= 0) selectByUser(hwnd, *s, found, false);
      return 0;
    }
    default:
      if (handleCommonControlMessage(hwnd, *s, message, wParam, lParam, &result)) return result;
      return defWindowProc(hwnd, message, wParam, lParam);
  }
}

}  // namespace

WNDPROC listBoxWindowProc() { return listProc; }

}  // namespace plat::detail
