#pragma once
// Moving through a dialog's controls: tab stops, groups, the default button.

#include <vector>

#include "plat/types.h"

namespace plat::detail {

// The children of parent in creation order (the tab order).
std::vector<HWND> childrenInOrder(HWND parent);
DWORD styleOf(HWND hwnd);
// The direct child of dialog that holds hwnd (hwnd may be a control's own child).
HWND directChild(HWND dialog, HWND hwnd);
// The controls of hwnd's group: from the WS_GROUP control at or before it up
// to the next WS_GROUP control, in order.
std::vector<HWND> groupOf(HWND control);
// A control can take the focus: visible and enabled.
bool canTakeFocus(HWND control);
// The push button shown as the default: the focused push button, else the
// dialog's default id's button; the others are drawn plain.
void showDefaultButton(HWND dialog, HWND focus);
// The id Enter presses: the focused push button's, else DM_GETDEFID's, else IDOK.
int defaultCommandId(HWND dialog);
// Gives the control the focus as the keyboard does (an edit's text selected).
void focusControl(HWND control);

}  // namespace plat::detail
