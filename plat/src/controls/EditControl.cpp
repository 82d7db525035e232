// "Edit": a single- or multi-line text field. Typing inserts at the caret
// (replacing the selection) up to the text limit; Backspace, Delete, the
// arrows, Home and End move and edit, with Shift extending the selection;
// Ctrl+A selects all. Password fields show '*' for each character; read-only
// fields take no typing. Multi-line fields wrap at blanks (unless
// ES_AUTOHSCROLL) and scroll to keep the caret in view. The caret is a steady
// line, not blinking, so pictures of a field are always the same. A
// multi-line field with WS_VSCROLL keeps its bar on its lines; the bar and the
// wheel scroll it, and selecting its whole text leaves the view where it is.
// The parent hears EN_UPDATE and EN_CHANGE after each change the user made
// (not after WM_SETTEXT), EN_MAXTEXT when typing met the limit, EN_SETFOCUS
// and EN_KILLFOCUS.

#include <algorithm>
#include <cstring>

#include "controls/ClassicDraw.h"
#include "controls/ControlBase.h"
#include "controls/ControlClasses.h"
#include "controls/ControlText.h"
#include "controls/RowScrolling.h"
#include "plat/input.h"
#include "plat/keys.h"

namespace plat::detail {
namespace {

// Keeps a field's text, selection and scroll position in one state object per window, and turns
// window messages into changes of it. editProc attaches the state at WM_NCCREATE; after that,
// typing and deleting end in replaceSelection, while caret moves and clicks end in select, and
// both normally bring the caret into view and mark the field for repainting. Visual lines are not
// stored: linesOf works them out anew from text, font and width for drawing, scrolling and
// hit-testing, so its callers must agree on the width and the wrap setting or the caret and the
// picture drift apart.
constexpr int kMargin = 2;

// Offsets count bytes, and both ends of the selection must stay within text.size(): select clamps
// them, replaceSelection sets them just after the new text, and WM_SETTEXT puts them back to 0.
// Code that shortens text by another way has to do the same, since painting and key handling index
// with them unchecked.
struct EditState : ControlState {
  std::string text;
  size_t anchor = 0;  // the selection runs from anchor to caret
  size_t caret = 0;
  // Holds back only changes made by the user; WM_SETTEXT and EM_REPLACESEL may go past it.
  size_t limit = kEditDefaultLimit;
  char passwordChar = 0;
  bool modified = false;
  int scrollX = 0;        // single line: pixels scrolled off the left
  size_t firstLine = 0;   // multi-line: the top line shown
  bool dragging = false;
  // Made with a vertical bar: kept on its lines (the bar goes while all of them are seen).
  bool verticalBar = false;
};

DWORD styleOf(HWND hwnd) { return static_cast<DWORD>(getWindowLongPtr(hwnd, GWL_STYLE)); }
bool multiLine(HWND hwnd) { return (styleOf(hwnd) & ES_MULTILINE) != 0; }

// The selected bytes are the half-open range from start to end, so equal ends mean a bare caret.
// The anchor may lie on either side of the caret, which is why callers that need an order go
// through these two.
size_t selectionStart(const EditState& s) { return std::min(s.anchor, s.caret); }
size_t selectionEnd(const EditState& s) { return std::max(s.anchor, s.caret); }

// Gives one mask character per byte of the text, so an offset into the shown string is also valid
// in the real one. Measuring and hit-testing rely on that.
std::string shownText(const EditState& s) {
  return s.passwordChar ? std::string(s.text.size(), s.passwordChar) : s.text;
}

// Visual lines of a multi-line field: byte ranges of the text.
struct Line {
  // The end leaves out the line break, so offsets of a CR LF pair lie between one line's end and
  // the next one's start. Lines made by wrapping have no such gap.
  size_t start, end;
};

// An empty or reversed range counts as 0 pixels, which also covers a caret that lies before the
// range's start.
int widthOf(HDC dc, const std::string& text, size_t from, size_t to) {
  if (to <= from) return 0;
  SIZE size{};
  getTextExtentPoint32(dc, text.data() + from, static_cast<int>(to - from), &size);
  return size.cx;
}

// Splits at each '\n' into paragraphs, then cuts a paragraph into pieces while the rest is wider
// than the field. The result holds at least one line even for empty text, and lineOfOffset and the
// callers that index it depend on this.
std::vector<Line> linesOf(HDC dc, const std::string& text, int width, bool wrap) {
  std::vector<Line> lines;
  size_t start = 0;
  for (;;) {
    size_t end = text.find('\n', start);
    const bool last = end == std::string::npos;
    if (last) end = text.size();
    // A '\r' before the break is kept out of the visible range, so it is neither measured nor
    // drawn: "ab\r\ncd" gives the lines {0,2} and {4,6}.
    size_t visibleEnd = (end > start && text[end - 1] == '\r') ? end - 1 : end;
    // Break the paragraph at blanks to fit.
    size_t from = start;
    while (wrap && widthOf(dc, text, from, visibleEnd) > width) {
      size_t cut = from;
      for (size_t at = from; at < visibleEnd; ++at) {
        // The cut falls after the last blank that fits, so the blank stays at the end of the upper
        // line. With 10-pixel characters and a width of 30, "ab cd" becomes {0,3} and {3,5}.
        if (text[at] == ' ' && widthOf(dc, text, from, at) <= width) cut = at + 1;
        if (widthOf(dc, text, from, at + 1) > width) break;
      }
      if (cut == from) {  // one long word: cut where it stops fitting
        // At least one character is taken even when it is wider than the field; otherwise from
        // would not advance and the loop would not end.
        cut = from + 1;
        while (cut < visibleEnd && widthOf(dc, text, from, cut + 1) <= width) ++cut;
      }
      lines.push_back({from, cut});
      from = cut;
    }
    // Pushed even when empty, so text ending in a newline gets a last blank line for the caret:
    // "ab\n" gives {0,2} and {3,3}.
    lines.push_back({from, visibleEnd});
    if (last) break;
    start = end + 1;
  }
  return lines;
}

size_t lineOfOffset(const std::vector<Line>& lines, size_t offset) {
  for (size_t i = 0; i + 1 < lines.size(); ++i)
    if (offset < lines[i + 1].start) return i;
  return lines.size() - 1;
}

// The offset in [from, to) nearest to pixel x from the start.
size_t offsetAt(HDC dc, const std::string& text, size_t from, size_t to, int x) {
  size_t best = from;
  int bestDistance = std::abs(x);
  for (size_t at = from + 1; at <= to; ++at) {
    const int distance = std::abs(widthOf(dc, text, from, at) - x);
    // Only a strictly smaller distance wins, so a tie goes to the lower offset: with 10-pixel
    // characters, x = 15 is 5 away from both offset 1 and offset 2, and gives 1.
    if (distance < bestDistance) best = at, bestDistance = distance;
  }
  return best;
}

// Lends a device context with the field's own font selected, for measuring outside WM_PAINT. The
// destructor puts the old font back before it releases the context, so the font is not left
// selected there.
class FieldDc {
 public:
  FieldDc(HWND hwnd, const EditState& s) : hwnd_(hwnd), dc_(getDC(hwnd)) {
    old_ = selectObject(dc_, static_cast<HGDIOBJ>(fontOf(s)));
  }
  ~FieldDc() {
    selectObject(dc_, old_);
    releaseDC(hwnd_, dc_);
  }
  HDC get() const { return dc_; }

 private:
  HWND hwnd_;
  HDC dc_;
  HGDIOBJ old_;
};

// Only multi-line fields get a margin above and below, because paintEdit centres a single line in
// the full height. A client area of 100 by 20 gives {2,2,98,18} for multi-line and {2,0,98,20} for
// single-line.
RECT textArea(HWND hwnd) {
  RECT client;
  getClientRect(hwnd, &client);
  return RECT{client.left + kMargin, client.top + (multiLine(hwnd) ? kMargin : 0), client.right - kMargin,
              client.bottom - (multiLine(hwnd) ? kMargin : 0)};
}

// Scrolls so the caret is in view.
void keepCaretVisible(HWND hwnd, EditState& s) {
  FieldDc dc(hwnd, s);
  const RECT area = textArea(hwnd);
  const std::string shown = shownText(s);
  if (multiLine(hwnd)) {
    const auto lines = linesOf(dc.get(), shown, area.right - area.left, !(styleOf(hwnd) & ES_AUTOHSCROLL));
    const size_t line = lineOfOffset(lines, s.caret);
    const int height = std::max(1, lineHeightOf(dc.get()));
    const size_t visible = static_cast<size_t>(std::max(1, static_cast<int>(area.bottom - area.top) / height));
    if (line < s.firstLine) s.firstLine = line;
    if (line >= s.firstLine + visible) s.firstLine = line - visible + 1;
    return;
  }
  const int x = widthOf(dc.get(), shown, 0, s.caret);
  const int width = area.right - area.left;
  // One pixel is kept for the caret itself: with a width of 100 and the caret at 150, scrollX
  // becomes 51 and the caret is drawn in the last column, 99.
  if (x - s.scrollX > width - 1) s.scrollX = x - width + 1;
  // Moving left past the edge jumps back a further third of the width, so that text before the
  // caret comes into view and not every step scrolls. With a width of 99 and the caret at 60,
  // scrollX becomes 27.
  if (x < s.scrollX) s.scrollX = std::max(0, x - width / 3);
}

// Multi-line: how many lines the text makes and how many are seen at once.
struct LineCount {
  int lines = 1;
  int visible = 1;
};

LineCount countLines(HWND hwnd, const EditState& s) {
  FieldDc dc(hwnd, s);
  const RECT area = textArea(hwnd);
  const auto lines = linesOf(dc.get(), shownText(s), area.right - area.left, !(styleOf(hwnd) & ES_AUTOHSCROLL));
  const int height = std::max(1, lineHeightOf(dc.get()));
  return {static_cast<int>(lines.size()), std::max(1, static_cast<int>(area.bottom - area.top) / height)};
}

// The range is inclusive, hence the count less one. With 12 lines and 5 visible, the bar runs from
// 0 to 11 with a page of 5, so its furthest position is 7, the same limit setFirstLine clamps to.
void updateScrollBar(HWND hwnd, const EditState& s) {
  if (!s.verticalBar || !multiLine(hwnd)) return;
  const LineCount count = countLines(hwnd, s);
  SCROLLINFO info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMin = 0;
  info.nMax = count.lines - 1;
  info.nPage = static_cast<UINT>(count.visible);
  info.nPos = static_cast<int>(s.firstLine);
  setScrollInfo(hwnd, SB_VERT, &info, 1);
}

// Multi-line: shows the text from that line on (kept within the text).
void setFirstLine(HWND hwnd, EditState& s, int line) {
  const LineCount count = countLines(hwnd, s);
  const auto first = static_cast<size_t>(std::clamp(line, 0, std::max(0, count.lines - count.visible)));
  if (first == s.firstLine) return;
  s.firstLine = first;
  updateScrollBar(hwnd, s);
  invalidateRect(hwnd, nullptr, 1);
}

// Draws every line in the normal colour first, then paints the selected part of it again on a
// highlight band. It only reads the scroll position, so whoever moves the caret must have called
// keepCaretVisible before.
void paintEdit(HWND hwnd, EditState& s) {
  ControlPaint paint(hwnd, s);
  HDC dc = paint.dc();
  if (!dc) return;
  const DWORD style = styleOf(hwnd);
  const bool enabled = isWindowEnabled(hwnd) != 0;
  const bool focused = getFocus() == hwnd;
  fillSysColor(dc, paint.client(), (enabled && !(style & ES_READONLY)) ? COLOR_WINDOW : COLOR_BTNFACE);
  const RECT area = textArea(hwnd);
  const std::string shown = shownText(s);
  TEXTMETRIC metrics;
  getTextMetrics(dc, &metrics);
  const int height = metrics.tmHeight;
  std::vector<Line> lines;
  if (multiLine(hwnd))
    lines = linesOf(dc, shown, area.right - area.left, !(style & ES_AUTOHSCROLL));
  else
    lines.push_back({0, shown.size()});
  const int saved = saveDC(dc);
  // Keeps half-scrolled text out of the margins. The clip, colours and alignment set from here on
  // are undone by restoreDC at the end.
  intersectClipRect(dc, area.left, area.top, area.right, area.bottom);
  setBkMode(dc, TRANSPARENT);
  setTextAlign(dc, TA_LEFT | TA_TOP);
  const size_t selFrom = selectionStart(s), selTo = selectionEnd(s);
  // An unfocused field hides its selection unless it has ES_NOHIDESEL, but the range itself is
  // kept and shows again when the focus returns.
  const bool showSelection = selFrom != selTo && (focused || (style & ES_NOHIDESEL));
  const int top = multiLine(hwnd) ? area.top : (paint.client().bottom - height) / 2;
  const int left = area.left - (multiLine(hwnd) ? 0 : s.scrollX);
  for (size_t i = multiLine(hwnd) ? s.firstLine : 0; i < lines.size(); ++i) {
    const int y = top + static_cast<int>(i - (multiLine(hwnd) ? s.firstLine : 0)) * height;
    if (y >= area.bottom) break;
    const Line& line = lines[i];
    const std::string text = shown.substr(line.start, line.end - line.start);
    setTextColor(dc, getSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    textOut(dc, left, y, text.c_str(), static_cast<int>(text.size()));
    // Both ranges are half-open, so a line that merely touches the selection is skipped, and so is
    // an empty line inside it.
    if (showSelection && selTo > line.start && selFrom < line.end) {
      const size_t a = std::max(selFrom, line.start), b = std::min(selTo, line.end);
      const int x0 = left + widthOf(dc, shown, line.start, a);
      const int x1 = left + widthOf(dc, shown, line.start, b);
      const RECT band{x0, y, x1, y + height};
      fillSysColor(dc, band, COLOR_HIGHLIGHT);
      setTextColor(dc, getSysColor(COLOR_HIGHLIGHTTEXT));
      const std::string part = shown.substr(a, b - a);
      textOut(dc, x0, y, part.c_str(), static_cast<int>(part.size()));
    }
  }
  if (focused && !showSelection) {
    const size_t line = multiLine(hwnd) ? lineOfOffset(lines, s.caret) : 0;
    // Lines are unsigned, so a caret scrolled off above the view must be ruled out before
    // firstLine is subtracted. A caret below the view needs no test, as the clip cuts it off.
    if (!multiLine(hwnd) || line >= s.firstLine) {
      const int x = left + widthOf(dc, shown, lines[line].start, s.caret);
      const int y = top + static_cast<int>(line - (multiLine(hwnd) ? s.firstLine : 0)) * height;
      const RECT caret{x, y, x + 1, y + height};
      fillSysColor(dc, caret, COLOR_WINDOWTEXT);
    }
  }
  restoreDC(dc, saved);
}

// Brings the state and the scroll position up to date before telling the parent, whose handler may
// read or change the field at once. EN_CHANGE follows only when the EN_UPDATE call returns true.
void changed(HWND hwnd, EditState& s) {
  s.modified = true;
  keepCaretVisible(hwnd, s);
  updateScrollBar(hwnd, s);
  invalidateRect(hwnd, nullptr, 1);
  if (notifyParent(hwnd, EN_UPDATE)) notifyParent(hwnd, EN_CHANGE);
}

// Clamps both ends to the text, so callers may pass offsets beyond it. Sends the parent nothing,
// and with scroll false leaves the view untouched.
void select(HWND hwnd, EditState& s, size_t anchor, size_t caret, bool scroll = true) {
  s.anchor = std::min(anchor, s.text.size());
  s.caret = std::min(caret, s.text.size());
  if (scroll) {
    keepCaretVisible(hwnd, s);
    updateScrollBar(hwnd, s);
  }
  invalidateRect(hwnd, nullptr, 1);
}

// Puts text in place of the selection, cut to the limit; false when nothing fitted.
bool replaceSelection(HWND hwnd, EditState& s, std::string text, bool byUser) {
  const size_t from = selectionStart(s), to = selectionEnd(s);
  // The limit is measured against what remains once the selection is gone. With a limit of 10 and
  // a full field, typing over 3 selected bytes gives 7 + 1 and fits; with nothing selected it
  // gives 11, and the typed character is cut away.
  const size_t kept = s.text.size() - (to - from);
  bool cut = false;
  if (byUser && kept + text.size() > s.limit) {
    text.resize(s.limit > kept ? s.limit - kept : 0);
    cut = true;
  }
  // Nothing to insert and nothing to remove, so the modified flag stays as it was. With a
  // selection present the removal goes ahead even if the new text was cut to nothing.
  if (text.empty() && from == to) {
    if (cut) notifyParent(hwnd, EN_MAXTEXT);
    return false;
  }
  s.text.replace(from, to - from, text);
  s.anchor = s.caret = from + text.size();
  if (byUser) {
    changed(hwnd, s);
    // The parent may have destroyed the field while handling the change notifications, so the
    // window is checked before it is used again.
    if (cut && isWindow(hwnd)) notifyParent(hwnd, EN_MAXTEXT);
  } else {
    s.modified = true;
    keepCaretVisible(hwnd, s);
    invalidateRect(hwnd, nullptr, 1);
  }
  return true;
}

// Takes an unsigned char so that bytes above 127 pass the test for control characters; as negative
// values they would be dropped.
void typeCharacter(HWND hwnd, EditState& s, unsigned char c) {
  const DWORD style = styleOf(hwnd);
  if (style & ES_READONLY) return;
  if (c == 8) {  // Backspace
    if (s.anchor == s.caret) {
      if (s.caret == 0) return;
      s.anchor = s.caret - 1;
      // A CR LF pair goes as one character: in "a\r\nb" with the caret at 3, the anchor moves to 2
      // and then to 1, and both bytes are removed.
      if (s.anchor > 0 && s.text[s.anchor] == '\n' && s.text[s.anchor - 1] == '\r') --s.anchor;
    }
    replaceSelection(hwnd, s, "", true);
    return;
  }
  if (c == 1) {  // Ctrl+A
    select(hwnd, s, 0, s.text.size());
    return;
  }
  if (c == '\r') {
    if (multiLine(hwnd)) replaceSelection(hwnd, s, "\r\n", true);
    return;
  }
  if (c < 32) return;
  // Stands after the control characters, so Backspace still works in a number field.
  if ((style & ES_NUMBER) && (c < '0' || c > '9')) return;
  char typed = static_cast<char>(c);
  if ((style & ES_UPPERCASE) && typed >= 'a' && typed <= 'z') typed = static_cast<char>(typed - 'a' + 'A');
  if ((style & ES_LOWERCASE) && typed >= 'A' && typed <= 'Z') typed = static_cast<char>(typed - 'A' + 'a');
  replaceSelection(hwnd, s, std::string(1, typed), true);
}

// Leaving the anchor where it is extends the selection; moving it along with the caret drops the
// selection.
void moveCaret(HWND hwnd, EditState& s, size_t to, bool extend) { select(hwnd, s, extend ? s.anchor : to, to); }

void pressKey(HWND hwnd, EditState& s, WPARAM key) {
  const bool shift = (getKeyState(VK_SHIFT) & 0x8000) != 0;
  const size_t size = s.text.size();
  switch (key) {
    case VK_LEFT: {
      size_t to = s.caret;
      // Without Shift, an arrow first collapses a selection to its edge and goes no further: with
      // 3 to 7 selected, Left gives 3 and Right gives 7.
      if (!shift && s.anchor != s.caret) to = selectionStart(s);
      else if (to > 0) to -= (to >= 2 && s.text[to - 1] == '\n' && s.text[to - 2] == '\r') ? 2 : 1;
      moveCaret(hwnd, s, to, shift);
      return;
    }
    case VK_RIGHT: {
      size_t to = s.caret;
      if (!shift && s.anchor != s.caret) to = selectionEnd(s);
      else if (to < size) to += (to + 1 < size && s.text[to] == '\r' && s.text[to + 1] == '\n') ? 2 : 1;
      moveCaret(hwnd, s, to, shift);
      return;
    }
    case VK_HOME:
    case VK_END:
    case VK_UP:
    case VK_DOWN: {
      if (!multiLine(hwnd)) {
        if (key == VK_HOME) moveCaret(hwnd, s, 0, shift);
        if (key == VK_END) moveCaret(hwnd, s, size, shift);
        return;
      }
      FieldDc dc(hwnd, s);
      const RECT area = textArea(hwnd);
      const std::string shown = shownText(s);
      const auto lines = linesOf(dc.get(), shown, area.right - area.left, !(styleOf(hwnd) & ES_AUTOHSCROLL));
      const size_t line = lineOfOffset(lines, s.caret);
      if (key == VK_HOME) moveCaret(hwnd, s, lines[line].start, shift);
      if (key == VK_END) moveCaret(hwnd, s, lines[line].end, shift);
      if (key == VK_UP || key == VK_DOWN) {
        if ((key == VK_UP && line == 0) || (key == VK_DOWN && line + 1 >= lines.size())) return;
        const size_t target = key == VK_UP ? line - 1 : line + 1;
        // The column is measured afresh from the caret on each press and is not remembered, so
        // passing through a short line moves the caret left for the lines after it too.
        const int x = widthOf(dc.get(), shown, lines[line].start, s.caret);
        moveCaret(hwnd, s, offsetAt(dc.get(), shown, lines[target].start, lines[target].end, x), shift);
      }
      return;
    }
    case VK_DELETE:
      if (styleOf(hwnd) & ES_READONLY) return;
      if (s.anchor == s.caret) {
        if (s.caret >= size) return;
        // Selects the next character, or a whole CR LF pair, so that the removal and its
        // notifications run through replaceSelection.
        s.anchor = s.caret + ((s.caret + 1 < size && s.text[s.caret] == '\r' && s.text[s.caret + 1] == '\n') ? 2 : 1);
      }
      replaceSelection(hwnd, s, "", true);
      return;
    default:
      return;
  }
}

size_t offsetAtPoint(HWND hwnd, EditState& s, POINT p) {
  FieldDc dc(hwnd, s);
  const RECT area = textArea(hwnd);
  const std::string shown = shownText(s);
  if (!multiLine(hwnd)) return offsetAt(dc.get(), shown, 0, shown.size(), p.x - area.left + s.scrollX);
  const auto lines = linesOf(dc.get(), shown, area.right - area.left, !(styleOf(hwnd) & ES_AUTOHSCROLL));
  const int height = std::max(1, lineHeightOf(dc.get()));
  const int row = std::max(0, static_cast<int>(p.y - area.top) / height);
  const size_t line = std::min(lines.size() - 1, s.firstLine + static_cast<size_t>(row));
  return offsetAt(dc.get(), shown, lines[line].start, lines[line].end, p.x - area.left);
}

LRESULT editProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto state = std::make_shared<EditState>();
    const auto* create = reinterpret_cast<const CREATESTRUCT*>(lParam);
    if (create->name) state->text = create->name;
    if (create->style & ES_PASSWORD) state->passwordChar = '*';
    state->verticalBar = (create->style & ES_MULTILINE) && (create->style & WS_VSCROLL);
    attachControlState(hwnd, state);
    return defWindowProc(hwnd, message, wParam, lParam);
  }
  // Messages that arrive before the state is attached get the default handling.
  auto s = stateOf<EditState>(hwnd);
  if (!s) return defWindowProc(hwnd, message, wParam, lParam);
  LRESULT result = 0;
  switch (message) {
    case WM_PAINT:
      paintEdit(hwnd, *s);
      return 0;
    // Replaces the text without notifying the parent or applying the limit, and clears the
    // modified flag, so the new text counts as the unedited starting point.
    case WM_SETTEXT:
      s->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
      s->anchor = s->caret = 0;
      s->scrollX = 0;
      s->firstLine = 0;
      s->modified = false;
      updateScrollBar(hwnd, *s);
      invalidateRect(hwnd, nullptr, 1);
      return 1;
    case WM_SIZE:
      updateScrollBar(hwnd, *s);
      return 0;
    case WM_VSCROLL:
      if (multiLine(hwnd)) {
        const LineCount count = countLines(hwnd, *s);
        int line = requestedTopRow(wParam, static_cast<int>(s->firstLine), count.visible);
        if (loWord(wParam) == SB_TOP) line = 0;
        // One past the last line is enough, as setFirstLine clamps it to the last full page.
        if (loWord(wParam) == SB_BOTTOM) line = count.lines;
        setFirstLine(hwnd, *s, line);
      }
      return 0;
    case WM_MOUSEWHEEL:
      if (multiLine(hwnd)) setFirstLine(hwnd, *s, wheelTopRow(wParam, static_cast<int>(s->firstLine)));
      return 0;
    case WM_GETTEXT:
      return copyTextOut(s->text, wParam, lParam);
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(s->text.size());
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      const auto* msg = reinterpret_cast<const MSG*>(lParam);
      // All keys are claimed only for an Enter key press in a field with ES_WANTRETURN, so the
      // dialog still gets Tab and Escape, and Enter from other fields.
      if (multiLine(hwnd) && (styleOf(hwnd) & ES_WANTRETURN) && msg && msg->message == WM_KEYDOWN &&
          msg->wParam == VK_RETURN)
        code |= DLGC_WANTALLKEYS;
      return code;
    }
    case WM_CHAR:
      typeCharacter(hwnd, *s, static_cast<unsigned char>(wParam));
      return 0;
    case WM_KEYDOWN:
      pressKey(hwnd, *s, wParam);
      return 0;
    case WM_LBUTTONDOWN: {
      activateForClick(hwnd);
      if (getFocus() != hwnd) setFocus(hwnd);
      // Activation and the focus change run other windows' handlers, which may destroy this one.
      if (!isWindow(hwnd)) return 0;
      const size_t at = offsetAtPoint(hwnd, *s, pointOf(lParam));
      select(hwnd, *s, (getKeyState(VK_SHIFT) & 0x8000) ? s->anchor : at, at);
      s->dragging = true;
      setCapture(hwnd);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (s->dragging) select(hwnd, *s, s->anchor, offsetAtPoint(hwnd, *s, pointOf(lParam)));
      return defWindowProc(hwnd, message, wParam, lParam);
    case WM_LBUTTONUP:
      if (s->dragging) {
        s->dragging = false;
        releaseCapture();
      }
      return 0;
    // Another window may take the capture in mid-drag; the drag then ends and the selection made
    // so far stays.
    case WM_CAPTURECHANGED:
      s->dragging = false;
      return 0;
    case WM_SETFOCUS:
      invalidateRect(hwnd, nullptr, 1);
      notifyParent(hwnd, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      invalidateRect(hwnd, nullptr, 1);
      notifyParent(hwnd, EN_KILLFOCUS);
      return 0;
    case EM_SETSEL: {
      const auto start = static_cast<intptr_t>(wParam), end = static_cast<intptr_t>(lParam);
      // A negative start drops the selection at the caret. Otherwise a negative end means the end
      // of the text, so 0 and -1 select everything.
      if (start < 0) {
        select(hwnd, *s, s->caret, s->caret);
        return 1;
      }
      const size_t a = static_cast<size_t>(start);
      const size_t b = end < 0 ? s->text.size() : static_cast<size_t>(end);
      // The whole text of a multi-line field selected (as the keyboard's
      // focus does) leaves the view where it is: its reader starts at the top.
      const bool whole = std::min(a, b) == 0 && std::max(a, b) >= s->text.size();
      select(hwnd, *s, a, b, !(whole && multiLine(hwnd)));
      return 1;
    }
    case EM_GETSEL: {
      const auto from = static_cast<DWORD>(selectionStart(*s)), to = static_cast<DWORD>(selectionEnd(*s));
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = from;
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = to;
      // The return value has 16 bits for each end, so an offset of 70000 is reported as 65535; the
      // two pointers receive the full values.
      return static_cast<LRESULT>(makeLong(static_cast<WORD>(std::min<DWORD>(from, 0xFFFF)),
                                           static_cast<WORD>(std::min<DWORD>(to, 0xFFFF))));
    }
    case EM_REPLACESEL:
      replaceSelection(hwnd, *s, lParam ? reinterpret_cast<const char*>(lParam) : "", false);
      return 0;
    case EM_LIMITTEXT:
      // Zero asks for the largest limit. Text already longer than a new limit is not shortened.
      s->limit = wParam == 0 ? kEditLargestLimit : std::min<size_t>(wParam, kEditLargestLimit);
      return 0;
    case EM_GETLIMITTEXT:
      return static_cast<LRESULT>(s->limit);
    case EM_SETREADONLY: {
      const DWORD style = styleOf(hwnd);
      // The style bit is the only record of the read-only state; painting, typing and Delete read
      // it each time.
      setWindowLongPtr(hwnd, GWL_STYLE, static_cast<LONG_PTR>(wParam ? (style | ES_READONLY) : (style & ~ES_READONLY)));
      invalidateRect(hwnd, nullptr, 1);
      return 1;
    }
    case EM_SETPASSWORDCHAR:
      s->passwordChar = static_cast<char>(wParam);
      invalidateRect(hwnd, nullptr, 1);
      return 0;
    case EM_GETPASSWORDCHAR:
      return static_cast<unsigned char>(s->passwordChar);
    case EM_GETMODIFY:
      return s->modified ? 1 : 0;
    case EM_SETMODIFY:
      s->modified = wParam != 0;
      return 0;
    case EM_GETLINECOUNT: {
      if (!multiLine(hwnd)) return 1;
      FieldDc dc(hwnd, *s);
      const RECT area = textArea(hwnd);
      return static_cast<LRESULT>(
          linesOf(dc.get(), shownText(*s), area.right - area.left, !(styleOf(hwnd) & ES_AUTOHSCROLL)).size());
    }
    default:
      if (handleCommonControlMessage(hwnd, *s, message, wParam, lParam, &result)) return result;
      return defWindowProc(hwnd, message, wParam, lParam);
  }
}

}  // namespace

// Goes by the kind of state attached to the window, not by its class name.
bool isEditControl(HWND hwnd) { return stateOf<EditState>(hwnd) != nullptr; }

WNDPROC editWindowProc() { return editProc; }

}  // namespace plat::detail
