/*
 * Answers where the keyboard focus goes next in a dialog and keeps the default button's look in
 * step with it. Every walk works on a fresh list of the dialog's direct children, and a window
 * nested inside a control is first mapped to the direct child that holds it. Tab moves wrap round
 * the whole list, group moves only round the stretch bounded by WS_GROUP. focusControl ties this
 * together: it moves the focus, selects an edit's text and then redraws the default button.
 */
#include "dialogs/DialogNavigation.h"

#include <algorithm>

#include "controls/ControlClasses.h"
#include "plat/dialog.h"
#include "plat/queue.h"

namespace plat {
namespace detail {

std::vector<HWND> childrenInOrder(HWND parent) {
  std::vector<HWND> out;
  enumChildWindows(parent, [&](HWND child) {
    // The enumeration also reaches deeper descendants, which must not become stops of their own.
    if (getParent(child) == parent) out.push_back(child);
    return true;
  });
  return out;
}

DWORD styleOf(HWND hwnd) { return static_cast<DWORD>(getWindowLongPtr(hwnd, GWL_STYLE)); }

HWND directChild(HWND dialog, HWND hwnd) {
  // The dialog itself, or a window outside it, climbs to the top without a match and gives null.
  for (HWND at = hwnd; at; at = getParent(at))
    if (getParent(at) == dialog) return at;
  return nullptr;
}

bool canTakeFocus(HWND control) { return isWindowVisible(control) && isWindowEnabled(control); }

std::vector<HWND> groupOf(HWND control) {
  HWND parent = getParent(control);
  const std::vector<HWND> all = childrenInOrder(parent);
  auto at = std::find(all.begin(), all.end(), control);
  if (at == all.end()) return {control};
  // The backward scan keeps the WS_GROUP control it stops on, or the first child if there is none.
  // The forward scan starts one past the control, so its own WS_GROUP does not end the group. With
  // WS_GROUP on children 0 and 3, child 1 gives 0 to 2.
  auto first = at;
  while (first != all.begin() && !(styleOf(*first) & WS_GROUP)) --first;
  auto last = at + 1;
  while (last != all.end() && !(styleOf(*last) & WS_GROUP)) ++last;
  return std::vector<HWND>(first, last);
}

void showDefaultButton(HWND dialog, HWND focus) {
  HWND focused = focus ? directChild(dialog, focus) : nullptr;
  const bool focusIsPush =
      focused && (sendMessage(focused, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON));
  int defaultId = 0;
  const LRESULT answer = sendMessage(dialog, DM_GETDEFID, 0, 0);
  if (hiWord(static_cast<uintptr_t>(answer)) == DC_HASDEFID) defaultId = loWord(static_cast<uintptr_t>(answer));
  for (HWND child : childrenInOrder(dialog)) {
    const LRESULT code = sendMessage(child, WM_GETDLGCODE, 0, 0);
    if (!(code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) continue;
    // While a push button has the focus it alone is shown as default, whatever the dialog's
    // default id says.
    const bool shown = focusIsPush ? child == focused : getDlgCtrlID(child) == defaultId;
    const bool isShown = (code & DLGC_DEFPUSHBUTTON) != 0;
    // Buttons that already look right get no message, which spares them a repaint.
    if (shown == isShown) continue;
    // BM_SETSTYLE takes the whole low word: the button's other bits (an
    // icon face, BS_NOTIFY) go with the new type.
    const DWORD keep = styleOf(child) & 0xFFFFu & ~BS_TYPEMASK;
    sendMessage(child, BM_SETSTYLE, keep | (shown ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), 1);
  }
}

int defaultCommandId(HWND dialog) {
  HWND focused = directChild(dialog, getFocus());
  if (focused && (sendMessage(focused, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)))
    return getDlgCtrlID(focused);
  const LRESULT answer = sendMessage(dialog, DM_GETDEFID, 0, 0);
  if (hiWord(static_cast<uintptr_t>(answer)) == DC_HASDEFID) return loWord(static_cast<uintptr_t>(answer));
  return IDOK;
}

void focusControl(HWND control) {
  setFocus(control);
  // The range 0 to -1 selects the whole text.
  if (sendMessage(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) sendMessage(control, EM_SETSEL, 0, -1);
  if (HWND dialog = getParent(control)) showDefaultButton(dialog, control);
}

}  // namespace detail

HWND getNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  const std::vector<HWND> all = detail::childrenInOrder(dialog);
  if (all.empty()) return nullptr;
  HWND start = control ? detail::directChild(dialog, control) : nullptr;
  auto at = std::find(all.begin(), all.end(), start);
  const int n = static_cast<int>(all.size());
  // Without a starting child the index is placed so the first step lands on the first child going
  // forward, or on the last going back.
  int index = at == all.end() ? (previous ? 0 : n - 1) : static_cast<int>(at - all.begin());
  for (int step = 0; step < n; ++step) {
    // Adding n - 1 modulo n steps back without going negative: with n = 5, index 0 goes to 4.
    index = (index + (previous ? n - 1 : 1)) % n;
    HWND candidate = all[static_cast<size_t>(index)];
    if ((detail::styleOf(candidate) & WS_TABSTOP) && detail::canTakeFocus(candidate)) return candidate;
  }
  // The round above ends on the start but accepts only tab stops; here the start is kept even
  // without WS_TABSTOP.
  return start && detail::canTakeFocus(start) ? start : nullptr;
}

HWND getNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
  HWND start = control ? detail::directChild(dialog, control) : nullptr;
  if (!start) return getNextDlgTabItem(dialog, nullptr, previous);
  const std::vector<HWND> group = detail::groupOf(start);
  auto at = std::find(group.begin(), group.end(), start);
  const int n = static_cast<int>(group.size());
  // The group always contains the start, so this index is valid.
  int index = static_cast<int>(at - group.begin());
  for (int step = 0; step < n; ++step) {
    index = (index + (previous ? n - 1 : 1)) % n;
    HWND candidate = group[static_cast<size_t>(index)];
    if (detail::canTakeFocus(candidate)) return candidate;
  }
  // Reached when nothing in the group can take the focus, the start included, so the result is not
  // always focusable.
  return start;
}

int getDlgCtrlID(HWND control) { return static_cast<int>(getWindowLongPtr(control, GWLP_ID)); }

}  // namespace plat
