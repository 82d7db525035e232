// "ComboBox": a field with a button that drops a list below it. A
// drop-down list box (CBS_DROPDOWNLIST) shows the selected item; an editable
// one (CBS_DROPDOWN, CBS_SIMPLE) has an Edit child (id 1001) for typing.
// The parent hears CBN_SELCHANGE when the user picks another item (a click in
// the list, the arrow keys on a closed list box), CBN_EDITUPDATE and
// CBN_EDITCHANGE when the user types, CBN_DROPDOWN and CBN_CLOSEUP.
// Setting the selection or the text by message tells nothing.

#include <algorithm>

#include "controls/ClassicDraw.h"
#include "controls/ControlBase.h"
#include "controls/ControlClasses.h"
#include "controls/ControlText.h"
#include "controls/ListMessages.h"
#include "plat/input.h"
#include "plat/keys.h"
#include "plat/metrics.h"

namespace plat::detail {
namespace {

constexpr UINT kF4 = 0x73;
constexpr int kButtonWidth = 16;

// The items and the selection live in the list window alone; the combo box asks for them by
// message and keeps no copy that could get out of step.
struct ComboState : ControlState {
  HWND list = nullptr;
  // Null for a drop-down list box. Most handlers test this pointer, not the style, to tell the two
  // kinds apart.
  HWND edit = nullptr;
  int listHeight = 100;  // the height the template gave, list included
  bool dropped = false;
  bool pressing = false;
};

DWORD styleOf(HWND hwnd) { return static_cast<DWORD>(getWindowLongPtr(hwnd, GWL_STYLE)); }
// The kind is a value in the low two bits, not a flag each: simple is 1, drop-down 2, drop-down
// list 3. It must be masked and compared whole.
bool editable(HWND hwnd) { return (styleOf(hwnd) & 3) != CBS_DROPDOWNLIST; }

int fieldHeightFor(HWND hwnd, const ComboState& s) {
  HDC dc = getDC(hwnd);
  HGDIOBJ old = selectObject(dc, static_cast<HGDIOBJ>(fontOf(s)));
  const int height = lineHeightOf(dc) + 8;
  selectObject(dc, old);
  releaseDC(hwnd, dc);
  return height;
}

RECT buttonRect(HWND hwnd) {
  RECT client;
  getClientRect(hwnd, &client);
  // The button sits inside the two-pixel sunken edge. In a client area of 100 by 21 it covers x 82
  // to 98 and y 2 to 19.
  return RECT{client.right - 2 - kButtonWidth, client.top + 2, client.right - 2, client.bottom - 2};
}

LRESULT toList(const ComboState& s, UINT message, WPARAM wParam, LPARAM lParam) {
  // List box and combo box errors share the value -1, so callers can hand the list's answer on
  // unchanged. Without a list every request fails the same way.
  return s.list ? sendMessage(s.list, message, wParam, lParam) : CB_ERR;
}

std::string itemText(const ComboState& s, int index) {
  if (index < 0) return {};
  const LRESULT length = toList(s, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length < 0) return {};
  // One byte more than the length, because LB_GETTEXT also writes a terminating zero. "Red" needs
  // 4 bytes and is cut back to 3 afterwards.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  toList(s, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(length));
  return text;
}

int selection(const ComboState& s) { return static_cast<int>(toList(s, LB_GETCURSEL, 0, 0)); }

// The field shows the selection: the list box's text, or the edit's.
void showSelection(HWND hwnd, ComboState& s) {
  if (s.edit) {
    const int index = selection(s);
    // With nothing selected the edit keeps its text, which may be something the user typed that is
    // not in the list.
    if (index >= 0) {
      setWindowText(s.edit, itemText(s, index));
      // Selects the whole text, so that the next typed character replaces it.
      sendMessage(s.edit, EM_SETSEL, 0, -1);
    }
  }
  invalidateRect(hwnd, nullptr, 1);
}

void closeList(HWND hwnd, ComboState& s) {
  if (!s.dropped) return;
  // Cleared before the calls below, so that a nested close caused by them returns at once and
  // CBN_CLOSEUP is sent only once.
  s.dropped = false;
  if (getCapture() == s.list) releaseCapture();
  showWindow(s.list, SW_HIDE);
  invalidateRect(hwnd, nullptr, 1);
  // Comes last because the parent may destroy the control while handling it; callers check
  // isWindow before going on.
  notifyParent(hwnd, CBN_CLOSEUP);
}

void openList(HWND hwnd, ComboState& s) {
  if (s.dropped || !s.list) return;
  // Told before anything is measured, so a parent that fills the list in its CBN_DROPDOWN handler
  // gets a list sized for the new items.
  if (!notifyParent(hwnd, CBN_DROPDOWN)) return;
  RECT frame;
  getWindowRect(hwnd, &frame);
  HDC dc = getDC(hwnd);
  HGDIOBJ old = selectObject(dc, static_cast<HGDIOBJ>(fontOf(s)));
  const int row = lineHeightOf(dc);
  selectObject(dc, old);
  releaseDC(hwnd, dc);
  const int count = static_cast<int>(toList(s, LB_GETCOUNT, 0, 0));
  const int fieldHeight = frame.bottom - frame.top;
  const int wanted = std::max(1, count) * row + 2;
  // As high as the items need, but within what the template's height leaves below the field, and
  // never less than one row. With rows of 13, a field of 21 and a template height of 100, 5 items
  // want 67 and get it, while 20 items want 262 and get 79.
  const int height = std::max(row + 2, std::min(wanted, std::max(row + 2, s.listHeight - fieldHeight)));
  // Placed in screen coordinates right under the field, without activation, so the dialog stays
  // the active window.
  setWindowPos(s.list, hwndTopmost(), frame.left, frame.bottom, frame.right - frame.left, height, SWP_NOACTIVATE);
  const int index = selection(s);
  if (index >= 0) sendMessage(s.list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  s.dropped = true;
  showWindow(s.list, SW_SHOWNOACTIVATE);
  // With the capture the list also receives clicks made outside it.
  setCapture(s.list);
  invalidateRect(hwnd, nullptr, 1);
}

void paintCombo(HWND hwnd, ComboState& s) {
  ControlPaint paint(hwnd, s);
  HDC dc = paint.dc();
  if (!dc) return;
  const RECT client = paint.client();
  const bool enabled = isWindowEnabled(hwnd) != 0;
  fillSysColor(dc, client, COLOR_BTNFACE);
  const RECT inner = drawEdge(dc, client, Edge::sunken);
  fillSysColor(dc, inner, enabled ? COLOR_WINDOW : COLOR_BTNFACE);
  const RECT button = buttonRect(hwnd);
  fillSysColor(dc, button, COLOR_BTNFACE);
  RECT arrowArea;
  if (s.pressing || s.dropped) {
    frameRect(dc, &button, getSysColorBrush(COLOR_BTNSHADOW));
    // The raised edge trims two pixels on every side, this only the left and top, so the arrow's
    // centre moves one pixel right and down while pressed.
    arrowArea = RECT{button.left + 2, button.top + 2, button.right, button.bottom};
  } else {
    arrowArea = drawEdge(dc, button, Edge::raised);
  }
  // The arrow: a small black triangle pointing down.
  const int cx = (arrowArea.left + arrowArea.right) / 2, cy = (arrowArea.top + arrowArea.bottom) / 2 - 1;
  HBRUSH ink = getSysColorBrush(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
  // Each row loses a pixel at both ends, giving widths of 7, 5, 3 and 1.
  for (int row = 0; row < 4; ++row) {
    const RECT line{cx - 3 + row, cy + row, cx + 4 - row, cy + row + 1};
    fillRect(dc, &line, ink);
  }
  if (editable(hwnd)) return;  // the edit child draws the text
  const RECT field{inner.left + 1, inner.top + 1, button.left - 1, inner.bottom - 1};
  // While the list is open the field drops its highlight and focus dots, although the focus stays
  // here.
  const bool focused = getFocus() == hwnd && !s.dropped;
  if (focused) fillSysColor(dc, field, COLOR_HIGHLIGHT);
  RECT text{field.left + 2, field.top, field.right - 2, field.bottom};
  drawControlText(dc, itemText(s, selection(s)), text, kTextLeft | kTextVCenter | kTextNoPrefix,
                  getSysColor(focused ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT), !enabled);
  if (focused) drawFocusRect(dc, field);
}

// The user picked an item (a click, Enter or an arrow key).
void picked(HWND hwnd, ComboState& s, int index, bool close) {
  // Must be read before LB_SETCURSEL overwrites it, or no change could be noticed.
  const int before = selection(s);
  if (index >= 0) sendMessage(s.list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  // The list closes before the parent hears of the change, so its handler finds the combo box
  // already closed. Closing itself notifies the parent, hence the isWindow test that follows.
  if (close) closeList(hwnd, s);
  if (!isWindow(hwnd)) return;
  // Choosing the item that is already selected with close set still refreshes the field, which
  // puts the item's text back into the edit, but sends no CBN_SELCHANGE. Going from item 2 to item
  // 3 does both, and a negative index does neither.
  const bool changed = index >= 0 && (index != before || close);
  if (changed) showSelection(hwnd, s);
  if (changed && index != before) notifyParent(hwnd, CBN_SELCHANGE);
}

void layOut(HWND hwnd, ComboState& s) {
  const int height = fieldHeightFor(hwnd, s);
  RECT frame;
  getWindowRect(hwnd, &frame);
  // The width is the caller's, the height always follows the font. The template's height counts
  // only for the dropped list.
  if (frame.bottom - frame.top != height)
    setWindowPos(hwnd, nullptr, 0, 0, frame.right - frame.left, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (s.edit) {
    RECT client;
    getClientRect(hwnd, &client);
    // Three pixels in from the edge and clear of the button: a client width of 100 gives an edit
    // 78 wide, ending at 81 just before the button at 82. The max keeps a tiny control from asking
    // for a negative size.
    moveWindow(s.edit, 3, 3, std::max<LONG>(0, client.right - 6 - kButtonWidth), std::max<LONG>(0, client.bottom - 6), 1);
  }
}

LRESULT comboProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    // Attached at the first message that can carry it, so that WM_CREATE already finds the state.
    attachControlState(hwnd, std::make_shared<ComboState>());
    return defWindowProc(hwnd, message, wParam, lParam);
  }
  auto s = stateOf<ComboState>(hwnd);
  if (!s) return defWindowProc(hwnd, message, wParam, lParam);
  LRESULT result = 0;
  switch (message) {
    case WM_CREATE: {
      const auto* create = reinterpret_cast<const CREATESTRUCT*>(lParam);
      // Taken before layOut shrinks the window to the height of the field.
      s->listHeight = create->cy;
      // WS_VSCROLL in a template is for the drop-down list; the box itself shows none.
      if (create->style & (WS_VSCROLL | WS_HSCROLL))
        setWindowLongPtr(hwnd, GWL_STYLE, static_cast<LONG_PTR>(create->style & ~(WS_VSCROLL | WS_HSCROLL)));
      // A popup without a parent, so that it can reach beyond the dialog's borders. It starts with
      // a dummy size; openList gives it the real one.
      s->list = createWindow(WS_EX_TOPMOST | WS_EX_NOACTIVATE, kListBoxClass, "", WS_POPUP | WS_BORDER | WS_VSCROLL,
                             0, 0, 10, 10, nullptr, nullptr, create->instance, nullptr);
      if (!s->list) return -1;
      // The list has no parent to report to, so it is handed this window's handle.
      sendMessage(s->list, kListSetCombo, 0, reinterpret_cast<LPARAM>(hwnd));
      // Set before any item can be added, since sorting happens on insertion.
      if (create->style & CBS_SORT)
        setWindowLongPtr(s->list, GWL_STYLE, getWindowLongPtr(s->list, GWL_STYLE) | static_cast<LONG_PTR>(LBS_SORT));
      if (editable(hwnd)) {
        s->edit = createWindow(0, kEditClass, create->name ? create->name : "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL,
                               3, 3, 10, 10, hwnd, reinterpret_cast<HMENU>(static_cast<intptr_t>(kComboEditId)),
                               create->instance, nullptr);
        if (!s->edit) return -1;
      }
      layOut(hwnd, *s);
      return 0;
    }
    case WM_DESTROY:
      // The list is not a child, so destroying the combo box would leave it behind. Clearing the
      // handle makes later requests answer CB_ERR.
      if (s->list) destroyWindow(s->list);
      s->list = nullptr;
      return 0;
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wParam);
      if (s->list) sendMessage(s->list, WM_SETFONT, wParam, 0);
      if (s->edit) sendMessage(s->edit, WM_SETFONT, wParam, 0);
      // A new font changes the line height, and with it the field and the edit inside it.
      layOut(hwnd, *s);
      if (lParam) invalidateRect(hwnd, nullptr, 1);
      return 0;
    case WM_PAINT:
      paintCombo(hwnd, *s);
      return 0;
    case WM_GETDLGCODE:
      // Keeps a dialog from using the arrow keys and typed characters for its own navigation.
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
      // The focus goes on to the edit. CBN_SETFOCUS is not sent here because the edit's
      // EN_SETFOCUS is passed on as that under WM_COMMAND.
      if (s->edit) {
        setFocus(s->edit);
        sendMessage(s->edit, EM_SETSEL, 0, -1);
        return 0;
      }
      invalidateRect(hwnd, nullptr, 1);
      notifyParent(hwnd, CBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      // Focus moving to the combo box's own list must not close it.
      if (reinterpret_cast<HWND>(wParam) != s->list) closeList(hwnd, *s);
      if (isWindow(hwnd)) invalidateRect(hwnd, nullptr, 1);
      if (isWindow(hwnd) && !s->edit) notifyParent(hwnd, CBN_KILLFOCUS);
      return 0;
    case WM_SETTEXT:
      if (s->edit) return setWindowText(s->edit, lParam ? reinterpret_cast<const char*>(lParam) : "");
      {
        // A drop-down list box can only show one of its items, so setting its text means selecting
        // the exact match. Without one the selection stays and CB_ERR is returned.
        const LRESULT found = toList(*s, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), lParam);
        if (found < 0) return CB_ERR;
        toList(*s, LB_SETCURSEL, static_cast<WPARAM>(found), 0);
        invalidateRect(hwnd, nullptr, 1);
        return 1;
      }
    case WM_GETTEXT:
      if (s->edit) return sendMessage(s->edit, WM_GETTEXT, wParam, lParam);
      return copyTextOut(itemText(*s, selection(*s)), wParam, lParam);
    case WM_GETTEXTLENGTH:
      if (s->edit) return sendMessage(s->edit, WM_GETTEXTLENGTH, 0, 0);
      return static_cast<LRESULT>(itemText(*s, selection(*s)).size());
    case WM_COMMAND:
      // The edit child's typing, told on as the combo box's own.
      if (reinterpret_cast<HWND>(lParam) == s->edit && s->edit) {
        const WORD code = hiWord(wParam);
        if (code == EN_UPDATE) notifyParent(hwnd, CBN_EDITUPDATE);
        if (code == EN_CHANGE) notifyParent(hwnd, CBN_EDITCHANGE);
        if (code == EN_SETFOCUS) notifyParent(hwnd, CBN_SETFOCUS);
        if (code == EN_KILLFOCUS) {
          closeList(hwnd, *s);
          if (isWindow(hwnd)) notifyParent(hwnd, CBN_KILLFOCUS);
        }
      }
      return 0;
    case kComboPicked:
      picked(hwnd, *s, static_cast<int>(wParam), lParam != 0);
      return 0;
    case kComboDismissed:
      closeList(hwnd, *s);
      return 0;
    case WM_LBUTTONDOWN:
      activateForClick(hwnd);
      if (!s->edit && getFocus() != hwnd) setFocus(hwnd);
      if (s->edit && getFocus() != s->edit) setFocus(s->edit);
      // The activation and focus changes above run other handlers, which may have destroyed this
      // window.
      if (!isWindow(hwnd)) return 0;
      if (s->dropped) {
        closeList(hwnd, *s);
      } else if (!s->edit || inside(buttonRect(hwnd), pointOf(lParam))) {
        openList(hwnd, *s);
      }
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      const bool alt = message == WM_SYSKEYDOWN;
      if (wParam == kF4 || (alt && (wParam == VK_DOWN || wParam == VK_UP))) {
        if (s->dropped) picked(hwnd, *s, static_cast<int>(toList(*s, LB_GETCURSEL, 0, 0)), true);
        else openList(hwnd, *s);
        return 0;
      }
      if (s->dropped) {
        // The focus stays on the combo box while the list is open, so keys are passed along for
        // the list to act on.
        sendMessage(s->list, WM_KEYDOWN, wParam, lParam);
        return 0;
      }
      if (alt) return defWindowProc(hwnd, message, wParam, lParam);
      const int count = static_cast<int>(toList(*s, LB_GETCOUNT, 0, 0));
      if (count == 0) return 0;
      // With no selection the index is -1, and both Up and Down lead to item 0. At either end the
      // index stays the same, so picked sends nothing.
      int index = selection(*s);
      if (wParam == VK_UP) index = std::max(0, index - 1);
      else if (wParam == VK_DOWN) index = std::min(count - 1, index + 1);
      else if (wParam == VK_HOME) index = 0;
      else if (wParam == VK_END) index = count - 1;
      else return 0;
      picked(hwnd, *s, index, false);
      return 0;
    }
    case WM_CHAR:
      // Codes below 32 are control characters such as Enter and Tab, not text to search for.
      if (!s->edit && wParam >= 32) {
        const char typed[2] = {static_cast<char>(wParam), 0};
        const LRESULT found = toList(*s, LB_FINDSTRING, static_cast<WPARAM>(selection(*s)), reinterpret_cast<LPARAM>(typed));
        if (found >= 0) picked(hwnd, *s, static_cast<int>(found), false);
      }
      return 0;
    case CB_ADDSTRING: return toList(*s, LB_ADDSTRING, wParam, lParam);
    case CB_INSERTSTRING: return toList(*s, LB_INSERTSTRING, wParam, lParam);
    case CB_DELETESTRING: {
      const LRESULT left = toList(*s, LB_DELETESTRING, wParam, lParam);
      invalidateRect(hwnd, nullptr, 1);
      return left;
    }
    case CB_RESETCONTENT:
      toList(*s, LB_RESETCONTENT, 0, 0);
      if (s->edit) setWindowText(s->edit, "");
      invalidateRect(hwnd, nullptr, 1);
      return 0;
    case CB_GETCOUNT: return toList(*s, LB_GETCOUNT, 0, 0);
    case CB_GETCURSEL: return toList(*s, LB_GETCURSEL, 0, 0);
    case CB_SETCURSEL: {
      const LRESULT index = toList(*s, LB_SETCURSEL, wParam, 0);
      // Needed by hand, since showSelection leaves the edit alone when nothing is selected.
      if (static_cast<intptr_t>(wParam) < 0 && s->edit) setWindowText(s->edit, "");
      showSelection(hwnd, *s);
      // Clearing the selection with -1 returns CB_ERR even though it worked, as the Windows
      // message does.
      return static_cast<intptr_t>(wParam) < 0 ? CB_ERR : index;
    }
    case CB_GETLBTEXT: return toList(*s, LB_GETTEXT, wParam, lParam);
    case CB_GETLBTEXTLEN: return toList(*s, LB_GETTEXTLEN, wParam, lParam);
    case CB_FINDSTRING: return toList(*s, LB_FINDSTRING, wParam, lParam);
    case CB_FINDSTRINGEXACT: return toList(*s, LB_FINDSTRINGEXACT, wParam, lParam);
    case CB_SELECTSTRING: {
      const LRESULT index = toList(*s, LB_SELECTSTRING, wParam, lParam);
      if (index >= 0) showSelection(hwnd, *s);
      return index;
    }
    case CB_GETITEMDATA: return toList(*s, LB_GETITEMDATA, wParam, lParam);
    case CB_SETITEMDATA: return toList(*s, LB_SETITEMDATA, wParam, lParam);
    case CB_SHOWDROPDOWN:
      if (wParam) openList(hwnd, *s);
      else closeList(hwnd, *s);
      return 1;
    case CB_GETDROPPEDSTATE: return s->dropped ? 1 : 0;
    case CB_LIMITTEXT:
      if (s->edit) sendMessage(s->edit, EM_LIMITTEXT, wParam, 0);
      return s->edit ? 1 : CB_ERR;
    case CB_SETEDITSEL:
      if (!s->edit) return CB_ERR;
      // Start and end are packed as two 16-bit halves. The signed cast turns 0xFFFF back into -1,
      // so 0 and -1 still mean the whole text.
      sendMessage(s->edit, EM_SETSEL, static_cast<WPARAM>(static_cast<int16_t>(loWord(static_cast<uintptr_t>(lParam)))),
                  static_cast<int16_t>(hiWord(static_cast<uintptr_t>(lParam))));
      return 1;
    case CB_GETEDITSEL:
      return s->edit ? sendMessage(s->edit, EM_GETSEL, wParam, lParam) : CB_ERR;
    default:
      // Reached only by messages without a case above, so the combo box's own font and focus
      // handling comes first. WM_NCDESTROY ends here and drops the window's reference; s keeps the
      // state alive until the return.
      if (handleCommonControlMessage(hwnd, *s, message, wParam, lParam, &result)) return result;
      return defWindowProc(hwnd, message, wParam, lParam);
  }
}

}  // namespace

WNDPROC comboBoxWindowProc() { return comboProc; }

}  // namespace plat::detail
