// "SysListView32" in report style: a header row of columns, one row per item
// with its sub-items, one selected row. A click selects (LVN_ITEMCHANGED and
// NM_CLICK to the parent through WM_NOTIFY); the arrow keys move the
// selection; the view scrolls with its vertical scroll bar (WS_VSCROLL) or
// LVM_ENSUREVISIBLE. Other view styles show the same report.

#include <algorithm>
#include <cstring>

#include "controls/ClassicDraw.h"
#include "controls/ControlBase.h"
#include "controls/ControlClasses.h"
#include "controls/ControlText.h"
#include "controls/RowScrolling.h"
#include "plat/keys.h"
#include "plat/scroll.h"

namespace plat::detail {
namespace {

// A list view keeps its columns and rows in the ListViewState attached at WM_NCCREATE;
// listViewProc edits them as messages arrive and paintListView draws them from the top row down.
// The selection has no field of its own: it lives in the rows' state bits, so it moves with its
// row when others are inserted or deleted. Changes to an existing row's bits go through
// changeState, which notifies the parent. That notice can run code that deletes rows or destroys
// the window, so callers check again before going on. Heights are measured from the font on each
// use, never stored.
constexpr size_t kMaxRows = 100000;
// Caps the header's columns and also the cells setCell will give a row.
constexpr size_t kMaxColumns = 64;

struct Column {
  std::string text;
  int width = 50;
  int format = LVCFMT_LEFT;
};

// A row may hold fewer cells than there are columns, or more; readers must check the size before
// indexing. Cell 0 is the item's own text, the later ones its sub-items.
struct Row {
  std::vector<std::string> cells;
  UINT state = 0;
  LPARAM param = 0;
};

struct ListViewState : ControlState {
  std::vector<Column> columns;
  std::vector<Row> rows;
  // Index of the first row drawn below the header. Scrolling changes it through setTop, which
  // keeps it in range.
  int top = 0;
};

// The control's font has to be selected before the line is measured, and the old one goes back
// before the DC is released. The two extra pixels are part of the row for painting and for clicks
// alike.
int rowHeight(HWND hwnd, const ListViewState& s) {
  HDC dc = getDC(hwnd);
  HGDIOBJ old = selectObject(dc, static_cast<HGDIOBJ>(fontOf(s)));
  const int height = lineHeightOf(dc) + 2;
  selectObject(dc, old);
  releaseDC(hwnd, dc);
  return height;
}

// Painting, paging and click positions all take the header's height from here, so they agree on
// where row one starts.
int headerHeight(HWND hwnd, const ListViewState& s) { return rowHeight(hwnd, s) + 4; }

// Counts whole rows only: with a client 100 high, a header of 20 and rows of 16, 80 / 16 gives 5.
// The floor of 1 keeps paging and clamping meaningful in a window too small for a row.
int visibleRows(HWND hwnd, const ListViewState& s) {
  RECT client;
  getClientRect(hwnd, &client);
  return std::max(1, static_cast<int>(client.bottom - headerHeight(hwnd, s)) / rowHeight(hwnd, s));
}

void updateScrollBar(HWND hwnd, ListViewState& s) {
  if (!(getWindowLongPtr(hwnd, GWL_STYLE) & WS_VSCROLL)) return;
  SCROLLINFO info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  // The range ends at the last row's index, not the count: 12 rows give 11, and an empty list
  // gives 0.
  info.nMax = std::max(0, static_cast<int>(s.rows.size()) - 1);
  info.nPage = static_cast<UINT>(visibleRows(hwnd, s));
  info.nPos = s.top;
  setScrollInfo(hwnd, SB_VERT, &info, 1);
}

void setTop(HWND hwnd, ListViewState& s, int top) {
  // The last page stays full: 12 rows with 5 visible let top reach 7. When all rows fit, the upper
  // bound is 0, so callers may pass negative or oversized values.
  top = std::clamp(top, 0, std::max(0, static_cast<int>(s.rows.size()) - visibleRows(hwnd, s)));
  if (top == s.top) return;
  s.top = top;
  updateScrollBar(hwnd, s);
  invalidateRect(hwnd, nullptr, 1);
}

// Scrolls no further than needed. With 5 rows visible from top 0, index 7 makes top 3, so rows 3
// to 7 show; a row already in view moves nothing.
void ensureVisible(HWND hwnd, ListViewState& s, int index) {
  const int rows = visibleRows(hwnd, s);
  if (index < s.top) setTop(hwnd, s, index);
  else if (index >= s.top + rows) setTop(hwnd, s, index - rows + 1);
}

// Only the two low bits hold the alignment, so other bits in the format don't disturb the choice.
unsigned alignOf(int format) {
  if ((format & 3) == LVCFMT_RIGHT) return kTextRight;
  if ((format & 3) == LVCFMT_CENTER) return kTextCenter;
  return kTextLeft;
}

void paintListView(HWND hwnd, ListViewState& s) {
  ControlPaint paint(hwnd, s);
  HDC dc = paint.dc();
  if (!dc) return;
  const RECT client = paint.client();
  const bool enabled = isWindowEnabled(hwnd) != 0;
  fillSysColor(dc, client, enabled ? COLOR_WINDOW : COLOR_BTNFACE);
  const int header = headerHeight(hwnd, s), row = rowHeight(hwnd, s);
  int x = 0;
  for (const Column& column : s.columns) {
    const RECT cell{x, 0, x + column.width, header};
    fillSysColor(dc, cell, COLOR_BTNFACE);
    const RECT inner = drawEdge(dc, cell, Edge::raised);
    RECT text{inner.left + 4, inner.top, inner.right - 4, inner.bottom};
    drawControlText(dc, column.text, text, alignOf(column.format) | kTextVCenter | kTextNoPrefix,
                    getSysColor(COLOR_BTNTEXT), false);
    x += column.width;
  }
  // Carries the header on to the right edge when the columns end before it.
  if (x < client.right) {
    const RECT rest{x, 0, client.right, header};
    fillSysColor(dc, rest, COLOR_BTNFACE);
    drawEdge(dc, rest, Edge::raised);
  }
  const bool focused = getFocus() == hwnd;
  for (int i = s.top; i < static_cast<int>(s.rows.size()); ++i) {
    const int y = header + (i - s.top) * row;
    // Tests the row's upper edge, so a row cut off by the bottom is still drawn although
    // visibleRows doesn't count it.
    if (y >= client.bottom) break;
    const Row& r = s.rows[static_cast<size_t>(i)];
    const bool selected = (r.state & LVIS_SELECTED) != 0;
    int left = 0;
    for (size_t c = 0; c < s.columns.size(); ++c) {
      const RECT cell{left, y, left + s.columns[c].width, y + row};
      // Rows without a cell for this column draw empty text there.
      const std::string& text = c < r.cells.size() ? r.cells[c] : std::string();
      // The selection covers the first column's text, as the report style shows it.
      if (selected && c == 0) fillSysColor(dc, cell, COLOR_HIGHLIGHT);
      RECT area{cell.left + 4, cell.top, cell.right - 4, cell.bottom};
      drawControlText(dc, text, area, alignOf(s.columns[c].format) | kTextVCenter | kTextNoPrefix,
                      getSysColor(selected && c == 0 ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT), !enabled);
      if (selected && c == 0 && focused) drawFocusRect(dc, cell);
      left += s.columns[c].width;
    }
  }
}

// Only the bits in mask change: state 2 with new bits 1 under mask 3 becomes 1. The index must be
// valid, as nothing here checks it. If the bits come out the same, there is neither a repaint nor
// a notice.
void changeState(HWND hwnd, ListViewState& s, int index, UINT state, UINT mask) {
  Row& r = s.rows[static_cast<size_t>(index)];
  const UINT old = r.state;
  r.state = (r.state & ~mask) | (state & mask);
  if (r.state == old) return;
  invalidateRect(hwnd, nullptr, 1);
  NMLISTVIEW notice;
  notice.item = index;
  notice.newState = r.state;
  notice.oldState = old;
  notice.changed = LVIF_STATE;
  notice.param = r.param;
  // Comes last because the parent may change the rows while handling it, which would leave r
  // dangling.
  notifyParentWith(hwnd, LVN_ITEMCHANGED, &notice.hdr);
}

// One row selected (single selection), the others cleared; notices for each change.
void selectRow(HWND hwnd, ListViewState& s, int index) {
  // The row count and the window are checked on each pass, since every changeState may run the
  // parent's code. An index of -1 matches no row, so it clears them all.
  for (int i = 0; i < static_cast<int>(s.rows.size()) && isWindow(hwnd); ++i)
    if (i != index && (s.rows[static_cast<size_t>(i)].state & (LVIS_SELECTED | LVIS_FOCUSED)))
      changeState(hwnd, s, i, 0, LVIS_SELECTED | LVIS_FOCUSED);
  // Checked again after the notices above. A row that was already selected and focused sends no
  // notice but is still scrolled into view.
  if (index >= 0 && index < static_cast<int>(s.rows.size()) && isWindow(hwnd)) {
    changeState(hwnd, s, index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    if (isWindow(hwnd)) ensureVisible(hwnd, s, index);
  }
}

// Gives the lowest selected row, or -1 for none; LVM_SETITEMSTATE can set the bit on several rows.
int selectedRow(const ListViewState& s) {
  for (size_t i = 0; i < s.rows.size(); ++i)
    if (s.rows[i].state & LVIS_SELECTED) return static_cast<int>(i);
  return -1;
}

// A column the row has no cell for, negative ones included, copies out as empty text. Without a
// buffer or a positive size the item is left untouched.
void copyCell(const ListViewState& s, size_t row, int column, LVITEM* item) {
  if (!item->text || item->textMax <= 0) return;
  const auto& cells = s.rows[row].cells;
  const std::string text = column >= 0 && static_cast<size_t>(column) < cells.size() ? cells[static_cast<size_t>(column)] : "";
  copyTextOut(text, static_cast<WPARAM>(item->textMax), reinterpret_cast<LPARAM>(item->text));
}

// The bound is kMaxColumns rather than the current columns, so text may be set before its column
// exists. Setting column 3 of a row with one cell grows it to four, with 1 and 2 empty. Null text
// empties the cell.
void setCell(ListViewState& s, size_t row, int column, const char* text) {
  if (column < 0 || static_cast<size_t>(column) >= kMaxColumns) return;
  auto& cells = s.rows[row].cells;
  if (cells.size() <= static_cast<size_t>(column)) cells.resize(static_cast<size_t>(column) + 1);
  cells[static_cast<size_t>(column)] = text ? text : "";
}

LRESULT listViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    attachControlState(hwnd, std::make_shared<ListViewState>());
    return defWindowProc(hwnd, message, wParam, lParam);
  }
  auto s = stateOf<ListViewState>(hwnd);
  // Until WM_NCCREATE has attached the state there is nothing to work on, so messages take the
  // default path.
  if (!s) return defWindowProc(hwnd, message, wParam, lParam);
  LRESULT result = 0;
  // The index is unsigned, so a -1 from the caller turns into a huge number and fails this one
  // test.
  auto validRow = [&](WPARAM index) { return index < s->rows.size(); };
  switch (message) {
    case WM_PAINT:
      paintListView(hwnd, *s);
      return 0;
    case WM_SIZE:
      updateScrollBar(hwnd, *s);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case LVM_INSERTCOLUMN: {
      const auto* column = reinterpret_cast<const LVCOLUMN*>(lParam);
      if (!column || s->columns.size() >= kMaxColumns) return -1;
      Column made;
      // Members count only when their mask bit is set; otherwise the Column defaults stay, a width
      // of 50 and left alignment.
      if ((column->mask & LVCF_TEXT) && column->text) made.text = column->text;
      if (column->mask & LVCF_WIDTH) made.width = std::max(0, column->width);
      if (column->mask & LVCF_FMT) made.format = column->format;
      // A position past the end appends, and the caller gets back the index really used.
      const size_t at = std::min<size_t>(wParam, s->columns.size());
      s->columns.insert(s->columns.begin() + static_cast<std::ptrdiff_t>(at), made);
      invalidateRect(hwnd, nullptr, 1);
      return static_cast<LRESULT>(at);
    }
    case LVM_DELETECOLUMN:
      if (wParam >= s->columns.size()) return 0;
      s->columns.erase(s->columns.begin() + static_cast<std::ptrdiff_t>(wParam));
      invalidateRect(hwnd, nullptr, 1);
      return 1;
    case LVM_GETCOLUMNCOUNT:
      return static_cast<LRESULT>(s->columns.size());
    case LVM_GETCOLUMNWIDTH:
      return wParam < s->columns.size() ? s->columns[wParam].width : 0;
    case LVM_SETCOLUMNWIDTH:
      if (wParam >= s->columns.size()) return 0;
      // The low word is read as signed 16 bits, so 0xFFFF is -1 and ends up as width 0.
      s->columns[wParam].width = std::max(0, static_cast<int>(static_cast<int16_t>(loWord(static_cast<uintptr_t>(lParam)))));
      invalidateRect(hwnd, nullptr, 1);
      return 1;
    case LVM_INSERTITEM: {
      const auto* item = reinterpret_cast<const LVITEM*>(lParam);
      if (!item || s->rows.size() >= kMaxRows || item->item < 0) return -1;
      Row row;
      // Fills the first cell only; sub-items get their text from later set messages.
      if ((item->mask & LVIF_TEXT) && item->text) row.cells.push_back(item->text);
      if (item->mask & LVIF_PARAM) row.param = item->param;
      // The initial state is stored directly, so inserting a selected row sends no LVN_ITEMCHANGED
      // and leaves other rows' selection alone.
      if (item->mask & LVIF_STATE) row.state = item->state & item->stateMask;
      const size_t at = std::min<size_t>(static_cast<size_t>(item->item), s->rows.size());
      s->rows.insert(s->rows.begin() + static_cast<std::ptrdiff_t>(at), std::move(row));
      updateScrollBar(hwnd, *s);
      invalidateRect(hwnd, nullptr, 1);
      return static_cast<LRESULT>(at);
    }
    case LVM_SETITEM:
    case LVM_SETITEMTEXT: {
      auto* item = reinterpret_cast<LVITEM*>(lParam);
      // LVM_SETITEM names its row in the structure, LVM_SETITEMTEXT in wParam.
      const WPARAM index = message == LVM_SETITEM ? static_cast<WPARAM>(item ? item->item : -1) : wParam;
      if (!item || !validRow(index)) return 0;
      if (message == LVM_SETITEMTEXT || (item->mask & LVIF_TEXT)) setCell(*s, index, item->subItem, item->text);
      if (message == LVM_SETITEM && (item->mask & LVIF_PARAM)) s->rows[index].param = item->param;
      invalidateRect(hwnd, nullptr, 1);
      // State goes last: its notice runs the parent's code, which then sees the new text and
      // param, and no row is touched afterwards.
      if (message == LVM_SETITEM && (item->mask & LVIF_STATE))
        changeState(hwnd, *s, static_cast<int>(index), item->state, item->stateMask);
      return 1;
    }
    case LVM_GETITEM: {
      auto* item = reinterpret_cast<LVITEM*>(lParam);
      if (!item || item->item < 0 || !validRow(static_cast<WPARAM>(item->item))) return 0;
      const auto index = static_cast<size_t>(item->item);
      if (item->mask & LVIF_TEXT) copyCell(*s, index, item->subItem, item);
      if (item->mask & LVIF_PARAM) item->param = s->rows[index].param;
      if (item->mask & LVIF_STATE) item->state = s->rows[index].state & item->stateMask;
      return 1;
    }
    case LVM_GETITEMTEXT: {
      auto* item = reinterpret_cast<LVITEM*>(lParam);
      if (!item || !validRow(wParam)) return 0;
      copyCell(*s, wParam, item->subItem, item);
      return item->text ? static_cast<LRESULT>(std::strlen(item->text)) : 0;
    }
    case LVM_GETITEMCOUNT:
      return static_cast<LRESULT>(s->rows.size());
    case LVM_DELETEITEM:
      if (!validRow(wParam)) return 0;
      s->rows.erase(s->rows.begin() + static_cast<std::ptrdiff_t>(wParam));
      // Fewer rows may leave top too far down: 12 rows, 5 visible and top 7 become 11 rows, so top
      // drops to 6. The scroll bar is updated separately because setTop returns early when top
      // stays put, though the range has shrunk.
      setTop(hwnd, *s, s->top);
      updateScrollBar(hwnd, *s);
      invalidateRect(hwnd, nullptr, 1);
      return 1;
    case LVM_DELETEALLITEMS:
      s->rows.clear();
      s->top = 0;
      updateScrollBar(hwnd, *s);
      invalidateRect(hwnd, nullptr, 1);
      return 1;
    case LVM_SETITEMSTATE: {
      const auto* item = reinterpret_cast<const LVITEM*>(lParam);
      if (!item) return 0;
      // An index of -1 applies the change to every row, with a notice for each that differs.
      if (static_cast<intptr_t>(wParam) == -1) {
        for (size_t i = 0; i < s->rows.size() && isWindow(hwnd); ++i)
          changeState(hwnd, *s, static_cast<int>(i), item->state, item->stateMask);
        return 1;
      }
      if (!validRow(wParam)) return 0;
      changeState(hwnd, *s, static_cast<int>(wParam), item->state, item->stateMask);
      return 1;
    }
    case LVM_GETITEMSTATE:
      return validRow(wParam) ? static_cast<LRESULT>(s->rows[wParam].state & static_cast<UINT>(lParam)) : 0;
    case LVM_GETNEXTITEM: {
      // Any start before the first row searches from the first.
      const int start = std::max(-1, static_cast<int>(static_cast<intptr_t>(wParam)));
      // The start row itself is skipped, so a caller can walk the matches by passing the last
      // result back until it gets -1.
      for (int i = start + 1; i < static_cast<int>(s->rows.size()); ++i) {
        const UINT state = s->rows[static_cast<size_t>(i)].state;
        if (lParam == LVNI_ALL || ((lParam & LVNI_SELECTED) && (state & LVIS_SELECTED)) ||
            ((lParam & LVNI_FOCUSED) && (state & LVIS_FOCUSED)))
          return i;
      }
      return -1;
    }
    case LVM_ENSUREVISIBLE:
      if (validRow(wParam)) ensureVisible(hwnd, *s, static_cast<int>(wParam));
      return validRow(wParam) ? 1 : 0;
    case LVM_GETTOPINDEX:
      return s->top;
    case LVM_GETCOUNTPERPAGE:
      return visibleRows(hwnd, *s);
    case WM_VSCROLL:
      // The requested row may lie outside the list; setTop brings it into range.
      setTop(hwnd, *s, requestedTopRow(wParam, s->top, visibleRows(hwnd, *s)));
      return 0;
    case WM_MOUSEWHEEL:
      setTop(hwnd, *s, wheelTopRow(wParam, s->top));
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      activateForClick(hwnd);
      if (getFocus() != hwnd) setFocus(hwnd);
      // Activation and the focus change can run other code that destroys the window, so this is
      // checked before measuring.
      if (!isWindow(hwnd)) return 0;
      const POINT p = pointOf(lParam);
      const int header = headerHeight(hwnd, *s);
      int index = -1;
      if (p.y >= header) {
        // With top 3, a header of 20 and rows of 16, a click at y 55 gives 3 + 35 / 16 = 5. The
        // space below the last row counts as no row.
        index = s->top + (p.y - header) / rowHeight(hwnd, *s);
        if (index >= static_cast<int>(s->rows.size())) index = -1;
      }
      // A click on the header or below the rows keeps the selection, but the parent still gets its
      // click notice, with item -1.
      if (index >= 0) selectRow(hwnd, *s, index);
      if (!isWindow(hwnd)) return 0;
      NMLISTVIEW notice;
      notice.item = index;
      notice.action = p;
      notifyParentWith(hwnd, message == WM_LBUTTONDOWN ? NM_CLICK : NM_DBLCLK, &notice.hdr);
      return 0;
    }
    case WM_KEYDOWN: {
      const int count = static_cast<int>(s->rows.size());
      // Without this, End or Down in an empty list would compute index -1.
      if (count == 0) return 0;
      // With nothing selected this is -1, so both Up and Down land on row 0.
      int index = selectedRow(*s);
      if (wParam == VK_UP) index = std::max(0, index - 1);
      else if (wParam == VK_DOWN) index = std::min(count - 1, index + 1);
      else if (wParam == VK_HOME) index = 0;
      else if (wParam == VK_END) index = count - 1;
      else return 0;
      selectRow(hwnd, *s, index);
      return 0;
    }
    default:
      if (handleCommonControlMessage(hwnd, *s, message, wParam, lParam, &result)) return result;
      return defWindowProc(hwnd, message, wParam, lParam);
  }
}

}  // namespace

WNDPROC listViewWindowProc() { return listViewProc; }

}  // namespace plat::detail
